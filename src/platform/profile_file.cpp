/*
 * Backs the settings store with a file by loading its whole text on every call and letting
 * ProfileText find and change keys. The result goes back through QSaveFile. Both read and edit
 * start from load, and write is edit with one change. commit runs only when the text differs from
 * what was loaded.
 */
#include "platform/profile_file.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace pellamy::platform {

std::string ProfileFile::load() const {
    QFile file(path_);
    // A missing or unreadable file reads as empty text, so no section is found and a later commit
    // creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> ProfileFile::read(std::string_view section, std::string_view key) const {
    return ProfileText(load()).read(section, key);
}

void ProfileFile::write(std::string_view section, std::string_view key, std::string_view value) {
    edit([&](ProfileStore& text) { text.write(section, key, value); });
}

void ProfileFile::edit(const std::function<void(ProfileStore&)>& edits) {
    const std::string before = load();
    ProfileText text(before);
    edits(text);
    // Nothing changed, nothing written: no file appears and none is touched needlessly.
    if (text.text() != before)
        commit(text.text());
}

void ProfileFile::commit(const std::string& text) {
    // QSaveFile writes to a temporary file and puts it in place only on commit. A short write also
    // counts as a failure, so any error leaves the old file as it was.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        throw std::runtime_error("Could not write the settings file " + path_.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

} // namespace pellamy::platform
