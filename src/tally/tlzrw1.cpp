/*
 * Drives the LZRW1/LZH container code from Qt, using adapters that present a QIODevice as a
 * ByteSource or ByteSink. Compress and Decompress work on the set streams or on the named files.
 * Unpack reads a file into memory with a size cap, and Pack writes memory to a file. File output
 * always goes through QSaveFile and is committed only after the whole container is written. Each
 * finished block calls blockDone. In Auto mode, the method comes from compressing two sample
 * blocks with the shared codec.
 */
#include "tally/tlzrw1.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace pellamy::tally {

namespace {

class DeviceSource : public ByteSource {
public:
    explicit DeviceSource(QIODevice& device) : device_(device) {}
    std::int64_t read(std::uint8_t* into, std::size_t size) override {
        // Returns what QIODevice::read returns, including -1 on an error.
        return device_.read(reinterpret_cast<char*>(into), static_cast<qint64>(size));
    }

private:
    QIODevice& device_;
};

class DeviceSink : public ByteSink {
public:
    explicit DeviceSink(QIODevice& device) : device_(device) {}
    // A short write fails the call; written_ counts only whole writes and is the figure reported
    // as progress.
    bool write(const std::uint8_t* from, std::size_t size) override {
        qint64 n = device_.write(reinterpret_cast<const char*>(from), static_cast<qint64>(size));
        if (n != static_cast<qint64>(size))
            return false;
        written_ += n;
        return true;
    }
    qint64 written() const { return written_; }

private:
    QIODevice& device_;
    qint64 written_ = 0;
};

std::string text(const QString& s) {
    return s.toStdString();
}

} // namespace

Tlzrw1::Tlzrw1(QObject* parent) : QObject(parent) {}

Lzrw1Names Tlzrw1::names() const {
    return {useStream_, text(inputFile_), text(outputFile_)};
}

void Tlzrw1::blockDone(qint64 bytes) {
    emit progress(bytes);
    // processEvents runs only when yielding is on and an application object exists.
    if (yield_ && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

qint64 Tlzrw1::Compress() {
    const Lzrw1Names n = names();
    // Advise opens and samples the input on its own before the input is opened below.
    TCompressMode method = mode_ == Auto ? Advise() : mode_;

    auto run = [&](QIODevice& in, qint64 size, QIODevice& out) -> qint64 {
        DeviceSource source(in);
        DeviceSink sink(out);
        AfterBlock after = [&] { blockDone(sink.written()); };
        if (method == Fast)
            return static_cast<qint64>(writeLzrw1Container(source, static_cast<std::uint64_t>(size),
                                                           sink, codec_, n, after));
        return static_cast<qint64>(
            writeLzhContainer(source, static_cast<std::uint64_t>(size), sink, n, after));
    };

    if (useStream_) {
        if (!inputStream_ || !inputStream_->isReadable())
            throw ELzrw1Exception(lzrw1_text::openInput(n));
        // The container writer is given the input size up front, so a sequential stream is
        // refused. The size is the bytes from the current position to the end.
        if (inputStream_->isSequential())
            throw ELzrw1Exception(lzrw1_text::noSize(n));
        if (!outputStream_ || !outputStream_->isWritable())
            throw ELzrw1Exception(lzrw1_text::openOutput(n));
        return run(*inputStream_, inputStream_->size() - inputStream_->pos(), *outputStream_);
    }

    QFile in(inputFile_);
    if (inputFile_.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw ELzrw1Exception(lzrw1_text::noSize(n));
    QSaveFile out(outputFile_);
    if (outputFile_.isEmpty() || !out.open(QIODevice::WriteOnly))
        throw ELzrw1Exception(lzrw1_text::openOutput(n));
    qint64 written = run(in, in.size(), out);
    // If run throws, the QSaveFile is destroyed uncommitted and the output file keeps its old
    // contents.
    if (!out.commit())
        throw ELzrw1Exception(lzrw1_text::writeOutput(n));
    return written;
}

qint64 Tlzrw1::Decompress() {
    const Lzrw1Names n = names();
    if (useStream_) {
        if (!inputStream_ || !inputStream_->isReadable())
            throw ELzrw1Exception(lzrw1_text::openInput(n));
        if (!outputStream_ || !outputStream_->isWritable())
            throw ELzrw1Exception(lzrw1_text::openOutput(n));
        DeviceSource source(*inputStream_);
        DeviceSink sink(*outputStream_);
        return static_cast<qint64>(
            readContainer(source, sink, n, [&] { blockDone(sink.written()); }));
    }

    QFile in(inputFile_);
    if (inputFile_.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw ELzrw1Exception(lzrw1_text::openInput(n));
    QSaveFile out(outputFile_);
    if (outputFile_.isEmpty() || !out.open(QIODevice::WriteOnly))
        throw ELzrw1Exception(lzrw1_text::openOutput(n));
    DeviceSource source(in);
    DeviceSink sink(out);
    qint64 produced =
        static_cast<qint64>(readContainer(source, sink, n, [&] { blockDone(sink.written()); }));
    if (!out.commit())
        throw ELzrw1Exception(lzrw1_text::writeOutput(n));
    return produced;
}

QByteArray Tlzrw1::Unpack(qint64 maxSize) {
    // Only the input name is known here; the output name stays empty for the error texts.
    const Lzrw1Names n{false, text(inputFile_), {}};
    QFile in(inputFile_);
    if (inputFile_.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw ELzrw1Exception(lzrw1_text::openInput(n));
    DeviceSource source(in);
    MemorySink sink;
    readContainer(
        source, sink, n, [&] { blockDone(static_cast<qint64>(sink.data().size())); },
        static_cast<std::uint64_t>(std::max<qint64>(maxSize, 0)));
    return QByteArray::fromStdString(sink.data());
}

qint64 Tlzrw1::Pack(const QByteArray& plain) {
    const Lzrw1Names n{false, {}, text(outputFile_)};
    const TCompressMode method =
        mode_ != Auto ? mode_ : adviseOn(plain.size(), [&](qint64 at, std::uint8_t* into) {
            std::memcpy(into, plain.constData() + at, kBlockSize);
        });
    // The output file is opened only after the method has been chosen.
    QSaveFile out(outputFile_);
    if (outputFile_.isEmpty() || !out.open(QIODevice::WriteOnly))
        throw ELzrw1Exception(lzrw1_text::openOutput(n));
    MemorySource source(
        std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
    DeviceSink sink(out);
    AfterBlock after = [&] { blockDone(sink.written()); };
    const auto size = static_cast<std::uint64_t>(plain.size());
    const std::uint64_t written = method == Fast
                                      ? writeLzrw1Container(source, size, sink, codec_, n, after)
                                      : writeLzhContainer(source, size, sink, n, after);
    if (!out.commit())
        throw ELzrw1Exception(lzrw1_text::writeOutput(n));
    return static_cast<qint64>(written);
}

Tlzrw1::TCompressMode Tlzrw1::Advise() {
    const Lzrw1Names n = names();
    QFile file(inputFile_);
    QIODevice* in = inputStream_;
    if (!useStream_) {
        if (inputFile_.isEmpty() || !file.open(QIODevice::ReadOnly))
            throw ELzrw1Exception(lzrw1_text::noSize(n));
        in = &file;
    } else if (!in || !in->isReadable() || in->isSequential()) {
        throw ELzrw1Exception(lzrw1_text::noSize(n));
    }
    // The size counts from the current position. A stream's position is restored after sampling; a
    // file opened here is closed on return.
    const qint64 start = in->pos();
    const qint64 size = in->size() - start;
    const TCompressMode advice = adviseOn(size, [&](qint64 at, std::uint8_t* into) {
        if (!in->seek(start + at) ||
            in->read(reinterpret_cast<char*>(into), kBlockSize) != static_cast<qint64>(kBlockSize))
            throw ELzrw1Exception(lzrw1_text::readInput(n));
    });
    if (useStream_)
        in->seek(start);
    return advice;
}

Tlzrw1::TCompressMode Tlzrw1::adviseOn(qint64 size, const SampleReader& readSample) {
    Advice advice = adviseSmallFile();
    // 98303 is 3 × 32768 − 1, so from 98304 bytes both block-aligned samples fit. Example: size
    // 100000 gives offsets 32768 and 65536; the second ends at 98304.
    if (size > 98303) {
        std::vector<std::uint8_t> sample(kBlockSize);
        std::vector<std::uint8_t> packed(kBlockBufferSize);
        std::size_t compressed = 0;
        for (qint64 at : {size / 3, size * 2 / 3}) {
            at -= at % static_cast<qint64>(kBlockSize);
            readSample(at, sample.data());
            compressed += codec_.compressBlock(sample.data(), kBlockSize, packed.data());
        }
        // Judges 65536 sampled bytes against their combined compressed length and the threshold.
        advice = adviseFromSamples(2 * kBlockSize, compressed, threshold_);
    }
    adviceText_ = QString::fromStdString(advice.text);
    // For inputs of at most 98303 bytes, advice that is not fast also sets the component's mode to
    // Good, so later calls skip advising.
    if (!advice.fast && size <= 98303)
        mode_ = Good;
    return advice.fast ? Fast : Good;
}

} // namespace pellamy::tally
