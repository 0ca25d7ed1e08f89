#include "platform/profile_file.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace pellamy::platform {

std::string ProfileFile::load() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> ProfileFile::read(std::string_view section, std::string_view key) const {
    return ProfileText(load()).read(section, key);
}

void ProfileFile::write(std::string_view section, std::string_view key, std::string_view value) {
    ProfileText text(load());
    text.write(section, key, value);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.text().data(), static_cast<qint64>(text.text().size())) !=
            static_cast<qint64>(text.text().size()) ||
        !file.commit()) {
        throw std::runtime_error("Could not write the settings file " + path_.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

} // namespace pellamy::platform
