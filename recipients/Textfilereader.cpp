#include "recipients/Textfilereader.h"

#include "platform/LoneSurrogates.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Enough of the start of a file to judge a UTF-16 byte pattern.
constexpr qsizetype kSniffBytes = 64 * 1024;

bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The first character from at on that may end or quote a field: those all lie at or below
// ',', which nearly no other character of a list does. size when there is none.
qsizetype NextAtOrBelowComma(const QChar* text, qsizetype at, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi16(u',');
    const __m128i zero = _mm_setzero_si128();
    while (size - at >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        // Zero (saturated) exactly where a unit is at or below ','.
        const __m128i above = _mm_subs_epu16(units, comma);
        const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)));
        if (found)
            return at + std::countr_zero(found) / 2;
        at += 8;
    }
#endif
    while (at < size && text[at].unicode() > u',')
        ++at;
    return at;
}

} // namespace

TextFileReader::TextFileReader(qsizetype maxLineChars, qsizetype partBytes, qint64 keepBytes)
    : m_maxLineChars(maxLineChars), m_partBytes(std::max<qsizetype>(partBytes, 16)), m_keepBytes(keepBytes)
{
}

TextFileReader::~TextFileReader() = default;

bool TextFileReader::Open(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    m_device = std::move(file);
    return Start();
}

bool TextFileReader::OpenBytes(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    return Start();
}

bool TextFileReader::Start()
{
    const qint64 total = m_device->size();
    const QByteArray head = m_device->read(kSniffBytes);
    int bom = 0;
    const std::optional<AnsiCodec::TextEncoding> sniffed = AnsiCodec::SniffEncoding(head, total, &bom);
    qint64 from = bom;
    if (sniffed)
        m_encoding = *sniffed;
    else
        from = CheckUtf8(head, total);
    return m_device->seek(from);
}

bool TextFileReader::IsMostlyUtf8(qint64 badBytes, qint64 sequences)
{
    return badBytes == 0 || sequences >= kUtf8SequencesPerBadByte * badBytes;
}

qint64 TextFileReader::CheckUtf8(const QByteArray& head, qint64 total)
{
    // The kept text is bounded by the file's size when opened and again by the bytes read,
    // should the file grow meanwhile: past the bound it is dropped and the file read again.
    Utf8Decoder decoder(Utf8Decoder::Errors::Replace);
    bool keeping = total <= m_keepBytes;
    if (keeping)
        m_kept.reserve(qsizetype(total));
    qint64 read = 0;
    const auto feed = [&](const QByteArray& part) {
        if (keeping && read + part.size() > m_keepBytes) {
            keeping = false;
            m_kept = QString();
        }
        if (keeping)
            decoder.Decode(part.constData(), part.size(), m_kept);
        else
            decoder.Check(part.constData(), part.size());
        read += part.size();
    };
    const auto hopeless = [&] {
        return decoder.Replaced() >= kBadBytesToGiveUp && !IsMostlyUtf8(decoder.Replaced(), decoder.Sequences());
    };
    feed(head);
    while (!hopeless()) {
        const QByteArray part = m_device->read(m_partBytes);
        if (part.isEmpty())
            break;
        if (m_partHook)
            m_partHook();
        feed(part);
    }
    QString tail;
    decoder.Finish(keeping ? m_kept : tail);
    const bool utf8 = IsMostlyUtf8(decoder.Replaced(), decoder.Sequences());
    m_encoding = utf8 ? AnsiCodec::TextEncoding::Utf8 : AnsiCodec::TextEncoding::Ansi;
    m_replaced = utf8 ? decoder.Replaced() : 0;
    if (!utf8 || !keeping) {
        m_kept = QString();
        return 0;
    }
    m_keptBytes = read;
    return read;
}

qsizetype TextFileReader::WholeCharacters(const QByteArray& bytes) const
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Whole code units, and a high surrogate waits for its low one.
    qsizetype end = size & ~qsizetype(1);
    if (end >= 2) {
        const bool little = m_encoding == AnsiCodec::TextEncoding::Utf16LE;
        const char16_t last = little ? char16_t(b[end - 2] | b[end - 1] << 8) : char16_t(b[end - 2] << 8 | b[end - 1]);
        if (QChar::isHighSurrogate(last))
            end -= 2;
    }
    return end;
}

QString TextFileReader::Decode(const QByteArray& bytes) const
{
    // A U+FEFF that begins a part is a character of the text: the file's own mark was
    // skipped when it was opened.
    constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    switch (m_encoding) {
    case AnsiCodec::TextEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, flags).decode(bytes);
    case AnsiCodec::TextEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, flags).decode(bytes);
    default: // CP949: UTF-8 never comes here, m_utf8 decodes it part by part
        return AnsiCodec::FromAnsi(bytes);
    }
}

bool TextFileReader::Fill()
{
    m_pos = 0;
    if (!m_kept.isEmpty()) {
        // The text the check of the encoding kept: the whole file as one part.
        m_text = std::exchange(m_kept, QString());
        m_partStart = 0;
        m_partSize = m_keptBytes;
        return true;
    }
    // A part's text takes the room of the last one, but not that of a large kept text.
    if (m_text.capacity() > 2 * m_partBytes)
        m_text = QString();
    else
        m_text.resize(0);
    while (!m_atEnd && m_text.isEmpty()) {
        m_partStart = m_device->pos();
        m_buffer.resize(m_partBytes);
        const qint64 read = m_device->read(m_buffer.data(), m_partBytes);
        if (read <= 0) {
            m_atEnd = true;
            if (m_encoding == AnsiCodec::TextEncoding::Utf8)
                m_utf8.Finish(m_text); // a character cut by the end of the file
            else if (!m_carry.isEmpty())
                m_text = Decode(m_carry); // a character cut by the end of the file
            m_carry.clear();
            RepairUtf16();
            break;
        }
        m_buffer.resize(read);
        m_partSize = read;
        if (m_partHook)
            m_partHook();
        if (m_encoding == AnsiCodec::TextEncoding::Utf8) {
            m_utf8.Decode(m_buffer.constData(), m_buffer.size(), m_text);
            continue;
        }
        // Each part is decoded on its own, so a character cut at its end goes to the next
        // one: the text is the same whatever the parts.
        const QByteArray bytes = m_carry.isEmpty() ? m_buffer : m_carry + m_buffer;
        if (m_encoding == AnsiCodec::TextEncoding::Ansi) {
            m_text = AnsiCodec::FromAnsiPart(bytes, &m_carry);
        } else {
            const qsizetype whole = WholeCharacters(bytes);
            m_carry = bytes.mid(whole);
            m_text = Decode(bytes.left(whole));
            RepairUtf16();
        }
    }
    return m_pos < m_text.size();
}

void TextFileReader::RepairUtf16()
{
    // A high surrogate at the end of a part waits in m_carry for its low one, so a pair is
    // never taken for two halves.
    if (m_encoding == AnsiCodec::TextEncoding::Utf16LE || m_encoding == AnsiCodec::TextEncoding::Utf16BE)
        m_replaced += ReplaceLoneSurrogates(m_text);
}

double TextFileReader::Progress() const
{
    const qint64 size = m_device ? m_device->size() : 0;
    if (size <= 0 || m_text.isEmpty())
        return m_atEnd ? 1.0 : 0.0;
    const double inPart = double(m_partSize) * double(m_pos) / double(m_text.size());
    return std::min(1.0, (double(m_partStart) + inPart) / double(size));
}

bool TextFileReader::AppendCapped(QString& target, const QChar* from, qsizetype size, qsizetype cap)
{
    const qsizetype room = std::max<qsizetype>(cap - target.size(), 0);
    target.append(from, std::min(size, room));
    return size <= room;
}

bool TextFileReader::NextLine(QString& line)
{
    line.resize(0); // keeps its room from line to line
    bool content = false;
    bool cut = false;
    for (;;) {
        if (m_pos >= m_text.size() && !Fill())
            break;
        if (m_skipLf) {
            m_skipLf = false;
            if (m_text.at(m_pos) == u'\n') {
                ++m_pos;
                continue;
            }
        }
        const QChar* begin = m_text.constData() + m_pos;
        const QChar* end = m_text.constData() + m_text.size();
        const QChar* at = begin;
        while (at < end && !IsBreak(*at))
            ++at;
        if (at > begin) {
            content = true;
            cut |= !AppendCapped(line, begin, at - begin, m_maxLineChars);
        }
        m_pos = at - m_text.constData();
        if (at < end) {
            m_skipLf = *at == u'\r';
            ++m_pos;
            m_cutCount += cut;
            return true;
        }
    }
    m_cutCount += cut;
    return content;
}

bool TextFileReader::PlainCsvRecord(QList<QStringView>& fields, int maxFields, qsizetype maxFieldChars)
{
    const QChar* base = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype at = m_pos;
    if (m_skipLf && at < size && base[at] == u'\n')
        ++at;
    // The fields go into the places the list has from the last record, nearly always as many
    // as this one needs: a field then costs no append. An empty field waits until a field
    // with a value follows, so that the empty ones after the last value are never stored.
    QStringView* places = fields.data();
    qsizetype placeCount = fields.size();
    qsizetype fieldsKept = 0;
    qsizetype emptyWaiting = 0;
    const auto store = [&](QStringView field) {
        if (fieldsKept < placeCount) {
            places[fieldsKept] = field;
        } else {
            fields.append(field);
            places = fields.data();
            placeCount = fields.size();
        }
        ++fieldsKept;
    };
    qsizetype start = at;
    qsizetype kept = 0;
    int fieldCount = 0;
    int valueFields = 0;
    bool cut = false;
    for (; at < size; ++at) {
        at = NextAtOrBelowComma(base, at, size);
        if (at == size)
            break;
        const QChar c = base[at];
        if (c == u'"' || c == u'\t')
            return false;
        if (c != u',' && !IsBreak(c))
            continue;
        const qsizetype length = at - start;
        if (maxFields == 0 || fieldCount < maxFields) {
            const qsizetype keep = std::min({length, maxFieldChars, std::max<qsizetype>(m_maxLineChars - kept, 0)});
            cut |= keep < length;
            if (keep == 0) {
                ++emptyWaiting;
            } else {
                for (; emptyWaiting > 0; --emptyWaiting)
                    store(QStringView());
                store(QStringView(base + start, keep));
            }
            kept += keep;
        }
        if (length > 0)
            valueFields = fieldCount + 1;
        ++fieldCount;
        start = at + 1;
        if (c == u',')
            continue;
        fields.resize(fieldsKept);
        m_pos = at + 1;
        m_skipLf = c == u'\r';
        m_lastFieldCount = fieldCount;
        m_lastValueFieldCount = valueFields;
        m_cutCount += cut;
        return true;
    }
    return false; // the record goes on past this part
}

bool TextFileReader::NextCsvRecord(QList<QStringView>& fields, int maxFields, qsizetype maxFieldChars)
{
    if (PlainCsvRecord(fields, maxFields, maxFieldChars))
        return true;
    fields.clear();
    m_record.resize(0); // keeps its room from record to record
    m_spans.clear();
    qsizetype fieldStart = 0;
    bool quoted = false;
    bool content = false;      // anything of the record read
    bool fieldStarted = false; // the field holds something, kept or not
    bool cut = false;
    int fieldCount = 0;
    int valueFields = 0;
    qsizetype emptyWaiting = 0; // kept empty fields, stored only when a value follows
    const auto keeping = [&] { return maxFields == 0 || fieldCount < maxFields; };
    const auto add = [&](const QChar* from, qsizetype size) {
        if (size == 0)
            return;
        fieldStarted = true;
        if (!keeping())
            return;
        const qsizetype cap = std::min(fieldStart + maxFieldChars, m_maxLineChars);
        cut |= !AppendCapped(m_record, from, size, cap);
    };
    const auto endField = [&] {
        if (fieldStarted)
            valueFields = fieldCount + 1;
        const qsizetype length = m_record.size() - fieldStart;
        if (keeping() && length == 0) {
            ++emptyWaiting;
        } else if (keeping()) {
            for (; emptyWaiting > 0; --emptyWaiting)
                m_spans.push_back({fieldStart, 0});
            m_spans.push_back({fieldStart, length});
        }
        fieldStart = m_record.size();
        fieldStarted = false;
        ++fieldCount;
    };
    static const QChar kBlank(u' ');
    for (;;) {
        if (m_pos >= m_text.size() && !Fill())
            break;
        if (m_skipLf) {
            m_skipLf = false;
            if (m_text.at(m_pos) == u'\n') {
                ++m_pos;
                continue;
            }
        }
        const QChar* base = m_text.constData();
        const QChar* end = base + m_text.size();
        const QChar* at = base + m_pos;
        content = true;
        if (quoted) {
            const QChar* run = at;
            while (run < end && *run != u'"' && *run != u'\t' && !IsBreak(*run))
                ++run;
            add(at, run - at);
            m_pos = run - base;
            if (run == end)
                continue;
            if (*run != u'"') {
                add(&kBlank, 1); // a tab or line break inside quotes
                ++m_pos;
                continue;
            }
            ++m_pos;
            // A doubled quote is one quote; any other quote ends the quoted part.
            if (m_pos >= m_text.size())
                Fill();
            if (m_pos < m_text.size() && m_text.at(m_pos) == u'"') {
                add(m_text.constData() + m_pos, 1);
                ++m_pos;
            } else {
                quoted = false;
            }
            continue;
        }
        const QChar* run = at;
        while (run < end && *run != u',' && *run != u'"' && *run != u'\t' && !IsBreak(*run))
            ++run;
        add(at, run - at);
        m_pos = run - base;
        if (run == end)
            continue;
        const QChar c = *run;
        ++m_pos;
        if (c == u'"' && !fieldStarted) {
            quoted = true;
        } else if (c == u'"') {
            add(run, 1);
        } else if (c == u'\t') {
            add(&kBlank, 1);
        } else if (c == u',') {
            endField();
        } else {
            m_skipLf = c == u'\r';
            break;
        }
    }
    if (!content)
        return false;
    endField(); // the last field, at the line break or at the end of the text
    for (const auto& [start, size] : m_spans)
        fields.append(QStringView(m_record).mid(start, size));
    m_lastFieldCount = fieldCount;
    m_lastValueFieldCount = valueFields;
    m_cutCount += cut;
    return true;
}
