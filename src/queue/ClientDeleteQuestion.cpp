#include "queue/ClientDeleteQuestion.h"

#include "store/ThreadState.h"

namespace fund::queue {

std::string ClientDeleteQuestion(store::ThreadState& state) {
    const store::Base& client = state.BAS;
    std::string name = client.NOM.utf8();
    for (const std::string& part : {client.PRENOM.utf8(), client.PAPA.utf8()}) {
        if (!part.empty()) {
            name += ' ' + part;
        }
    }
    return "Удалить клиента № " + client.NUM.value().toString() + " " + name +
           "?\nВместе с ним удаляются все его варианты и пары, в которых он назван.";
}

} // namespace fund::queue
