/*
 * Builds the confirmation text around the client in the Base buffer, which must be filled
 * beforehand.
 */
#include "queue/ClientDeleteQuestion.h"

#include "store/ThreadState.h"

namespace fund::queue {

std::string ClientDeleteQuestion(store::ThreadState& state) {
    return "Удалить клиента " + state.BAS.numberAndName() +
           "?\nВместе с ним удаляются все его варианты и пары, в которых он назван.";
}

} // namespace fund::queue
