#pragma once

#include <QString>

// The message types the user chooses between. The numbers are the types' codes: the main
// window's type pictures carry them as tags, the compose values and the door hand them on,
// and the send file's "msgtype" writes them.
namespace SendType {
inline constexpr int kSms = 1;
inline constexpr int kLms = 2;
inline constexpr int kMms = 3;
inline constexpr int kPush = 10;
} // namespace SendType

// The type's name as the user reads it (the send question names it); empty for any other
// number.
inline QString SendTypeName(int type)
{
    switch (type) {
    case SendType::kSms: return QStringLiteral("단문메시지");
    case SendType::kLms: return QStringLiteral("장문메시지");
    case SendType::kMms: return QStringLiteral("멀티미디어 메시지");
    case SendType::kPush: return QStringLiteral("푸시 메시지");
    default: return QString();
    }
}
