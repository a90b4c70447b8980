#pragma once

// The change log's hook: installed on a thread's connection, it writes one Zhurnal entry
// for every add, rewrite and delete in the change's own transaction, chained by hash to
// the entry before. A run (a matching, an import) may ask for one entry per transaction
// instead, telling how many records of which file it changed and which.
//
// Who made a change is the innermost actor of the thread: a procedure's name while it
// holds its files, or a label a window, run or tool sets with ActorScope.

#include "platform/driver/ChangeObserver.h"
#include "store/ChangeLines.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fund::driver {
struct FileDeclaration;
}

namespace fund::store {

class ThreadState;
struct Zhurnal;

enum class Detail {
    EveryChange, // one entry per record changed
    Summary,     // one entry per transaction, unless this thread's runs are asked in detail
};

class ChangeLog final : public driver::ChangeObserver {
public:
    explicit ChangeLog(ThreadState& state);
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    void pushActor(std::string label, Detail detail);
    void popActor();
    // The label entries carry now; "?" when nobody set one.
    std::string actor() const;

    // Whether the runs of this thread (its window) log every change instead of one entry
    // per run: the operator asks for it where the runs start, and it holds only there.
    void setRunsInDetail(bool detail) { m_runsInDetail = detail; }
    bool runsInDetail() const { return m_runsInDetail; }

    // An entry for a change made to whole files rather than through their records (a backup
    // copy restored): `lines` as a run's, under `action`, in a transaction of its own on the
    // log. Empty when written, else why not.
    std::string note(std::string_view action, const std::vector<FieldChange>& lines);

    // driver::ChangeObserver
    driver::File* prepareWrite() override;
    bool observes(std::string_view diskName) const override;
    bool changed(const driver::Change& change) override;
    bool readsPartly(const driver::File& file, std::vector<int>& alsoSeen) const override;
    bool committing() override;
    void rolledBack() override;

private:
    struct Head {
        std::int64_t number = 0;
        std::string hash;
    };
    // What a summarised transaction changed in one file by one kind of change.
    struct Tally {
        std::int64_t count = 0;
        std::set<std::int64_t> numbers; // clients, pairs or record identities
        std::vector<bool> fields;       // by field index: changed in some record
        const driver::FileDeclaration* declaration = nullptr;
    };

    bool summarising() const;
    bool readHead();
    void fillCommon(Zhurnal& entry) const;
    bool describe(const driver::Change& change, Zhurnal& entry);
    void tally(const driver::Change& change);
    bool writeSummary();
    bool append(Zhurnal& entry);

    ThreadState& m_state;
    struct Actor {
        std::string label;
        Detail detail;
    };
    std::vector<Actor> m_actors;
    std::optional<Head> m_head; // known while this transaction holds the log's lock
    std::map<std::pair<std::string, std::string>, Tally> m_tallies; // (file, action)
    int m_placedInTransaction = 0;
    bool m_open = false;
    bool m_runsInDetail = false;
};

// Sets the actor of the thread's changes for its lifetime.
class ActorScope {
public:
    ActorScope(ThreadState& state, std::string label, Detail detail = Detail::EveryChange);
    ~ActorScope();
    ActorScope(const ActorScope&) = delete;
    ActorScope& operator=(const ActorScope&) = delete;

private:
    ThreadState& m_state;
};

} // namespace fund::store
