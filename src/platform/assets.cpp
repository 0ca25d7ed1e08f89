#include "platform/assets.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace. Calling it also makes the linker
// keep the resource data, which a static library would otherwise drop.
static void registerAssets() {
    Q_INIT_RESOURCE(assets);
}

namespace pellamy::platform {

void initAssets() {
    static const bool registered = (registerAssets(), true);
    (void)registered;
}

} // namespace pellamy::platform
