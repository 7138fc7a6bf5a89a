#pragma once

// A part of a zip archive compressed as it is written, so that a sheet of many rows is held
// compressed rather than as text. Raw deflate streams, each ended on a byte boundary without
// a final block, follow one another as one stream: a part is compressed in pieces (the rows
// while they are added, the markup around them when the part is saved) and joined.

#include <QByteArray>
#include <memory>

namespace korvel {

// A part compressed ahead of writing: raw deflate data, and the CRC-32 and size of the text.
struct DeflatedPart
{
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;

    // This part followed by next, ended when next is final.
    DeflatedPart followedBy(const DeflatedPart& next) const;
    // The text again; throws DocumentError when the data is not what a stream made.
    QByteArray inflated() const;
};

class DeflateStream
{
public:
    DeflateStream();
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void append(const char* data, qsizetype size);
    void append(const QByteArray& text) { append(text.constData(), text.size()); }
    bool isEmpty() const { return m_size == 0; }
    // What is compressed so far, ended on a byte so that another stream may follow; the
    // stream goes on taking text after it.
    DeflatedPart piece();
    // The stream ended with a final block: nothing may follow it, nor be appended.
    DeflatedPart finished();

private:
    void run(int flush, const char* data, qsizetype size);

    struct State;
    std::unique_ptr<State> m_state;
    QByteArray m_out;
    quint32 m_crc = 0;
    qint64 m_size = 0;
};

} // namespace korvel
