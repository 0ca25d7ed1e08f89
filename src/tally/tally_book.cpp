/*
 * Connects the grid dump and the compressed tally file to files on disk, and gives TallyBook its
 * load and save. readTallyFile unpacks the file through the Tlzrw1 component with a size cap and
 * parses the text as a tally table. writeTallyFile refuses what the reader would refuse, then
 * packs. TallyBook::load starts from fresh records. On any exception it resets them again, keeps a
 * copy of the file, and returns the message.
 */
#include "tally/tally_book.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace pellamy::tally {

void savegrid(const StringGrid& grid, const QString& fileName) {
    const std::string text = savegrid(grid);
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file that commit() renames over the target. On a short write
    // or failed commit it throws before commit, and the uncommitted temporary is discarded, so the
    // old file remains.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw std::runtime_error("Cannot write " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
}

void loadgrid(StringGrid& grid, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll() gives no failure result of its own, so the device error is checked separately.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    loadgrid(grid, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void readTallyFile(Tlzrw1& codec, const QString& path, StringGrid& grid) {
    codec.setInputFile(path);
    // The cap goes to Unpack, so an oversized file is refused there rather than after it has been
    // unpacked into memory.
    const QByteArray plain = codec.Unpack(static_cast<qint64>(kMaxTallyBytes));
    try {
        loadTallyTable(grid,
                       std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
    } catch (const GridFormatError& e) {
        throw GridFormatError(path.toStdString() + " : this file holds no tally table (" +
                              e.what() + ")");
    }
}

void writeTallyFile(Tlzrw1& codec, const StringGrid& grid, const QString& path) {
    const std::string plain = savegrid(grid);
    // What the reader would refuse is not written: the tally already on disk stays.
    if (grid.rowCount() > kMaxTallyRows || plain.size() > kMaxTallyBytes)
        throw std::runtime_error(
            "The tally is too large to save: " + std::to_string(grid.rowCount()) + " rows, " +
            std::to_string(plain.size()) + " bytes");
    codec.setOutputFile(path);
    codec.Pack(QByteArray::fromStdString(plain));
}

TallyBook::TallyBook() : TallyBook(platform::Paths::dataDir()) {}

TallyBook::TallyBook(const QString& folder) : path_(QDir(folder).filePath(kTallyFileName)) {
    // Since the mode is not Auto, Pack never samples the data to choose a method.
    doit_.setCompressMode(Tlzrw1::Fast);
    // Load and save run while windows are created and destroyed; no handler may run then.
    doit_.setYieldBetweenBlocks(false);
}

std::optional<QString> TallyBook::load() {
    // Reset first, so a missing file leaves a fresh tally instead of the previous contents.
    records_ = TallyRecords();
    if (!QFile::exists(path_))
        return std::nullopt;
    try {
        readTallyFile(doit_, path_, records_.stringgrid_scores());
        // Runs only after the grid was read, to rebuild the followed list from the names and zero
        // the session columns.
        records_.loadtally();
    } catch (const std::exception& e) {
        // Reset again so the grid and the list are both fresh after a failure at any step.
        records_ = TallyRecords();
        // The exit save will replace the unreadable file with the fresh tally; keep a copy
        // of it, so that a tally damaged on disk can still be looked at or mended.
        QFile::remove(damagedCopyPath());
        QFile::copy(path_, damagedCopyPath());
        return QString::fromStdString(e.what());
    }
    return std::nullopt;
}

QString TallyBook::damagedCopyPath() const {
    return path_ + ".bad";
}

std::optional<QString> TallyBook::save() {
    try {
        // Any exception, including the size refusal, becomes the returned text; nothing has been
        // written in that case.
        writeTallyFile(doit_, records_.stringgrid_scores(), path_);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return std::nullopt;
}

} // namespace pellamy::tally
