#include "store/Cp1251.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace kordan::store::cp1251 {

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in; on a sequence without a target form calls bad(out) and skips
    // one input byte if skipBad, else gives up. Returns false when it gave up.
    template <typename OnBad>
    bool run(const char* data, size_t size, QByteArray& out, bool skipBad, OnBad bad) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(qsizetype(size) * 3 + 4);
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        char* dst = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &dst, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG) // cannot happen with the room reserved above
                return false;
            if (!skipBad)
                return false;
            out.resize(dst - out.data());
            bad(out);
            const qsizetype used = out.size();
            out.resize(used + qsizetype(inLeft) * 3 + 4);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(dst - out.data());
        return true;
    }

private:
    iconv_t cd_;
};

Converter& toWindows() {
    thread_local Converter c("WINDOWS-1251", "UTF-8");
    return c;
}

Converter& fromWindows() {
    thread_local Converter c("UTF-8", "WINDOWS-1251");
    return c;
}

bool isAscii(const char* data, qsizetype size) {
    return std::all_of(data, data + size, [](char ch) { return uchar(ch) < 0x80; });
}

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

std::optional<QByteArray> encode(const QString& text) {
    if (isAscii(text))
        return text.toLatin1();
    if (!text.isValidUtf16()) // a lone surrogate would turn into a replacement character
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    if (!toWindows().run(utf8.constData(), size_t(utf8.size()), out, false, [](QByteArray&) {}))
        return std::nullopt;
    return out;
}

QString unrepresentable(const QString& text) {
    QString bad;
    for (qsizetype i = 0; i < text.size();) {
        // One character: a surrogate pair, or a single code unit.
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString one = text.mid(i, n);
        i += n;
        if (!encode(one) && !bad.contains(one))
            bad += one;
    }
    return bad;
}

QString decode(const char* bytes, qsizetype size) {
    if (size <= 0)
        return {};
    if (isAscii(bytes, size))
        return QString::fromLatin1(bytes, size);
    QByteArray out;
    fromWindows().run(bytes, size_t(size), out, true, [](QByteArray& o) { o += "\xEF\xBF\xBD"; });
    return QString::fromUtf8(out);
}

} // namespace kordan::store::cp1251
