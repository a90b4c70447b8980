// Which fields a scan must read for the names it prints and filters on.

#include "reports/NamedFields.h"

#include "TempDir.h"
#include "reports/ReportDefinition.h"
#include "store/Records.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>

namespace fund::testing {
namespace {

std::vector<int> fieldsOf(std::initializer_list<const char*> labels) {
    std::vector<int> out;
    for (const char* label : labels) {
        out.push_back(store::Base::declaration().fieldIndex(label));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(NamedFields, ReadsTheFieldsOfNamesAndFiltersAndTheWholeRecordForAnyOtherName) {
    TempDir dir;
    store::ThreadState state(dir.path());
    struct Case {
        std::vector<const char*> names;
        const char* expression;
        std::optional<std::vector<int>> fields;
    };
    const std::vector<Case> cases = {
        {{}, "", std::vector<int>{}},
        {{"BAS:NUM", "bas:Nom"}, "", fieldsOf({"NUM", "NOM"})},
        // keywords, numbers, texts and NUMG name no field; another file's fields none of this one
        {{},
         "(BAS:now~=0) and not bas:KREDIT>numg OR BAS:SD = 'BAS:PASE ''x''' + 1.5",
         fieldsOf({"NOW", "KREDIT", "SD"})},
        {{"VAR:NASVANIE", "BAS:DATA"}, "VAR:NUM=BAS:NUM", fieldsOf({"DATA", "NUM"})},
        // a name that may compute from the whole record
        {{"BAS:NOSUCH"}, "", std::nullopt},
        {{"BAS:NUM"}, "ZHURNALFILTER", std::nullopt},
        {{"PLAN:1"}, "", std::nullopt},
        {{}, "BAS:NOM='Иванов' AND BAS:SD=1", fieldsOf({"NOM", "SD"})},
        {{}, "BAS:NOM=Иванов", std::nullopt},
    };
    for (const Case& c : cases) {
        reports::NamedFields named(state, store::FileId::Base);
        for (const char* name : c.names) {
            named.addName(name);
        }
        named.addExpression(c.expression);
        EXPECT_EQ(named.fields(), c.fields) << c.expression << " / " << c.names.size() << " names";
    }
}

// The queue list prints most of a client, never the passport's long texts.
TEST(NamedFields, TheQueueListReadsWhatItPrints) {
    TempDir dir;
    store::ThreadState state(dir.path());
    reports::NamedFields named(state, store::FileId::Base);
    named.addLayout(reports::queueReport().layout);
    const auto fields = named.fields();
    ASSERT_TRUE(fields.has_value());
    for (const char* label : {"NUM", "DATA", "NOM", "PAPA", "SDSUM", "SKREDIT"}) {
        EXPECT_NE(std::find(fields->begin(), fields->end(), store::Base::declaration().fieldIndex(label)),
                  fields->end())
            << label;
    }
    for (const char* label : {"PASE", "VYDAN", "PROPISKA"}) {
        EXPECT_EQ(std::find(fields->begin(), fields->end(), store::Base::declaration().fieldIndex(label)),
                  fields->end())
            << label;
    }
}

} // namespace
} // namespace fund::testing
