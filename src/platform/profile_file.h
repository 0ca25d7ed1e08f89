#pragma once
// A settings file read and written one key at a time: every read looks at the file as it
// is now, every write goes to disk at once (there is no cache). A missing file reads as
// empty and is created by the first write.

#include "platform/profile_text.h"

#include <QString>

#include <functional>

namespace pellamy::platform {

class ProfileFile : public ProfileStore {
public:
    explicit ProfileFile(QString path) : path_(std::move(path)) {}

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    // Replaces the file in one step, so a failed write leaves the old file whole. Raises
    // std::runtime_error naming the file when it cannot be written.
    void write(std::string_view section, std::string_view key, std::string_view value) override;

    // The file as it is now, for reading many keys with one read.
    ProfileText snapshot() const { return ProfileText(load()); }
    // Applies edits to the file's text in memory and replaces the file once (only when the
    // text changed), so a save of many keys costs one read and one write, not one per key.
    void edit(const std::function<void(ProfileStore&)>& edits);

    const QString& path() const { return path_; }

private:
    std::string load() const;
    void commit(const std::string& text);

    QString path_;
};

} // namespace pellamy::platform
