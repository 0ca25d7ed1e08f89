#include "platform/fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace pellamy::platform {

QStringList msSansSerifFiles() {
    return {QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"),
            QStringLiteral("/usr/share/fonts/truetype/wine/ms_sans_serif.ttf")};
}

QString installFonts() {
    static QString msSansSerif;
    if (!msSansSerif.isEmpty())
        return msSansSerif;

    // A substitute is only consulted when the family itself is missing, so a machine
    // with the real Arial keeps it.
    QFont::insertSubstitution(QString::fromLatin1(kArialFamily),
                              QString::fromLatin1(kArialStandIn));

    for (const QString& file : msSansSerifFiles()) {
        if (!QFile::exists(file))
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(
                           QString::fromLatin1(kMsSansSerifFamily), Qt::CaseInsensitive)) {
            msSansSerif = QString::fromLatin1(kMsSansSerifFamily);
            return msSansSerif;
        }
    }
    QFont::insertSubstitution(QString::fromLatin1(kMsSansSerifFamily),
                              QString::fromLatin1(kArialStandIn));
    msSansSerif = QString::fromLatin1(kArialStandIn);
    return msSansSerif;
}

} // namespace pellamy::platform
