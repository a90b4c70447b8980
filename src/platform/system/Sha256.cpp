/*
 * Hashes the bytes through Qt in one call; the view refers to the caller's memory, so nothing is
 * copied first.
 */
#include "platform/system/Sha256.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace fund::platform {

std::string sha256Hex(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

} // namespace fund::platform
