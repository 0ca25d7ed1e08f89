#pragma once
// A settings file read and written one key at a time: every read looks at the file as it
// is now, every write goes to disk at once (there is no cache). A missing file reads as
// empty and is created by the first write.

#include "platform/profile_text.h"

#include <QString>

namespace pellamy::platform {

class ProfileFile : public ProfileStore {
public:
    explicit ProfileFile(QString path) : path_(std::move(path)) {}

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    // Replaces the file in one step, so a failed write leaves the old file whole. Raises
    // std::runtime_error naming the file when it cannot be written.
    void write(std::string_view section, std::string_view key, std::string_view value) override;

    const QString& path() const { return path_; }

private:
    std::string load() const;

    QString path_;
};

} // namespace pellamy::platform
