#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace pellamy::platform {

void installFonts() {
    // Without these, fontconfig decides: for "MS Sans Serif" its default sans-serif (DejaVu
    // Sans on Debian, some 15 per cent wider), which overruns labels sized for the layout.
    for (const char* family : {kArialFamily, kMsSansSerifFamily}) {
        const QString name = QString::fromLatin1(family);
        const QString standIn = QString::fromLatin1(kStandInFamily);
        if (!QFont::substitutes(name).contains(standIn))
            QFont::insertSubstitution(name, standIn);
    }
}

} // namespace pellamy::platform
