#pragma once
// Tlzrw1, the compression component: compresses InputFile into OutputFile (or one stream
// into another) with LZRW1/KH (Fast) or LZH (Good), or lets Advise choose (Auto), and
// decompresses either method.
//
// Every failure is an ELzrw1Exception with the component's fixed text. In file mode the
// output is written beside OutputFile under another name and renamed over it only once
// it is complete, so a failed call leaves no output file and an existing file as it was.
// In stream mode the caller owns both devices, and what was written before a failure
// stays written.
//
// Between blocks the component lets the event loop run, as a visible panel would; set
// setYieldBetweenBlocks(false) where handlers must not run in between.

#include "tally/container.h"
#include "tally/lzrw1kh.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;

namespace pellamy::tally {

class Tlzrw1 : public QObject {
    Q_OBJECT
public:
    enum TCompressMode { Good = 0, Fast = 1, Auto = 2 };
    Q_ENUM(TCompressMode)

    // Throws ELzrw1KHCompressor when there is no memory for the codec's hash table.
    explicit Tlzrw1(QObject* parent = nullptr);

    QString InputFile() const { return inputFile_; }
    void setInputFile(const QString& file) { inputFile_ = file; }
    QString OutputFile() const { return outputFile_; }
    void setOutputFile(const QString& file) { outputFile_ = file; }
    TCompressMode CompressMode() const { return mode_; }
    void setCompressMode(TCompressMode mode) { mode_ = mode; }
    bool UseStream() const { return useStream_; }
    void setUseStream(bool on) { useStream_ = on; }
    // Percent, for Advise only.
    int Threshold() const { return threshold_; }
    void setThreshold(int percent) { threshold_ = percent; }
    // The devices of stream mode; the caller opens them and keeps them alive. Compress
    // reads from the input's position to its end; Decompress writes at the output's.
    void setInputStream(QIODevice* device) { inputStream_ = device; }
    void setOutputStream(QIODevice* device) { outputStream_ = device; }
    void setYieldBetweenBlocks(bool on) { yield_ = on; }

    // Returns the bytes written, header included.
    qint64 Compress();
    // Returns the bytes produced.
    qint64 Decompress();
    // The same in memory, for callers that keep the plain bytes themselves. Unpack reads
    // InputFile and returns its plain bytes, refusing a file that states more than
    // maxSize of them before it decodes any. Pack writes plain into OutputFile, header
    // included, and returns the bytes written; the file is replaced only once complete.
    // Failures name the files as Compress and Decompress do.
    QByteArray Unpack(qint64 maxSize);
    qint64 Pack(const QByteArray& plain);
    // Recommends Good or Fast for the input; adviceText() then says why.
    TCompressMode Advise();
    QString adviceText() const { return adviceText_; }

signals:
    // After each block read or written; bytes counts what has been produced so far.
    void progress(qint64 bytes);

private:
    Lzrw1Names names() const;
    void blockDone(qint64 bytes);
    // Reads the kBlockSize bytes at an offset into a buffer, or throws.
    using SampleReader = std::function<void(qint64 at, std::uint8_t* into)>;
    // The advice for size bytes of input; sets adviceText(), and Good mode for a small one.
    TCompressMode adviseOn(qint64 size, const SampleReader& readSample);

    QString inputFile_;
    QString outputFile_;
    TCompressMode mode_ = Good;
    bool useStream_ = false;
    int threshold_ = 40;
    bool yield_ = true;
    QIODevice* inputStream_ = nullptr;
    QIODevice* outputStream_ = nullptr;
    QString adviceText_;
    TLZR codec_;
};

} // namespace pellamy::tally
