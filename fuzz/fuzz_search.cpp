// Search in the preview: the bytes are a query and a page text, split at the
// first byte 0x1F. Any text must be folded and compared without fault; a
// query is found in a text that holds it, and a page's fingerprint never
// rules out a text that matches (a search would miss a hit).
#include "FuzzSupport.h"

#include "report/TextSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    const qsizetype split = input.indexOf(QChar(0x1F));
    const QString query = split < 0 ? input : input.left(split);
    const QString text = split < 0 ? QString() : input.mid(split + 1);

    const report::TextMatcher matcher(query);
    (void)report::searchKey(text);
    if (!matcher.isEmpty() && !matcher.matches(query))
        fuzz::broken("a query is not found in itself", query);
    for (const QString& haystack : {text, query + text, text + query}) {
        if (!matcher.matches(haystack))
            continue;
        report::PageFingerprint print;
        print.add(report::searchKey(haystack));
        if (!print.mayContain(matcher.key()))
            fuzz::broken("the fingerprint rules out a text that matches", query + QStringLiteral(" in ") + haystack);
    }
    return 0;
}
