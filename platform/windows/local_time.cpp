#include "platform/local_time.h"

namespace platform {

std::string LocalTimeText(std::time_t moment) {
    std::tm local{};
    if (::localtime_s(&local, &moment) != 0) return "(время неизвестно)";
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace platform
