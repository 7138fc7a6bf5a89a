/*
 * Compresses text as it arrives and keeps the CRC-32 and length of the plain text beside the
 * output, as a zip entry needs them. append() feeds run(), which drains zlib into m_out; piece()
 * and finished() flush and hand out everything gathered. DeflatedPart joins such results and can
 * unpack them again.
 */
#include "documents/DeflateStream.h"

#include "core/Exception.h"

#include <algorithm>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace korvel {

struct DeflateStream::State
{
    z_stream z{};
};

DeflateStream::DeflateStream() : m_state(std::make_unique<State>())
{
    // Raw deflate (no zlib header), at the level the archive's other parts get.
    if (deflateInit2(&m_state->z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw DocumentError(u"Внутренняя ошибка: сжатие недоступно."_s);
    m_crc = quint32(crc32(0, nullptr, 0));
}

DeflateStream::~DeflateStream()
{
    deflateEnd(&m_state->z);
}

void DeflateStream::run(int flush, const char* data, qsizetype size)
{
    z_stream& z = m_state->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    char buffer[64 * 1024];
    int result = Z_OK;
    // A full buffer may mean more output is waiting, so zlib is called again. If nothing was left,
    // that call returns Z_BUF_ERROR, which is harmless; only Z_STREAM_ERROR stops the run.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            throw DocumentError(u"Внутренняя ошибка: сжатие прервано."_s);
        m_out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
}

void DeflateStream::append(const char* data, qsizetype size)
{
    // zlib counts in 32 bits: a large text goes in slices.
    constexpr qsizetype Slice = 1 << 30;
    for (qsizetype at = 0; at < size; at += Slice) {
        const qsizetype n = std::min(Slice, size - at);
        m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef*>(data + at), uInt(n)));
        run(Z_NO_FLUSH, data + at, n);
    }
    m_size += size;
}

DeflatedPart DeflateStream::piece()
{
    // The output is not cleared, so a later piece holds the text from the very start again, not
    // just what was added since.
    run(Z_SYNC_FLUSH, nullptr, 0);
    return {m_out, m_crc, m_size};
}

DeflatedPart DeflateStream::finished()
{
    run(Z_FINISH, nullptr, 0);
    return {m_out, m_crc, m_size};
}

DeflatedPart DeflatedPart::followedBy(const DeflatedPart& next) const
{
    // The two checksums combine without the text; only next's length is needed. This part must
    // come from piece(), as a final block would end the stream before next.
    return {data + next.data, quint32(crc32_combine(crc, next.crc, z_off_t(next.size))), size + next.size};
}

QByteArray DeflatedPart::inflated() const
{
    const QString damaged = u"Внутренняя ошибка: сжатый лист не читается."_s;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw DocumentError(damaged);
    QByteArray out(size, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    // A piece has no final block, so Z_STREAM_END may never come. Success is judged by the output
    // being filled to the stated size, and then by the checksum.
    const bool whole =
        (result == Z_STREAM_END || result == Z_BUF_ERROR || result == Z_OK) && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole || quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData()),
                                uInt(out.size()))) != crc)
        throw DocumentError(damaged);
    return out;
}

} // namespace korvel
