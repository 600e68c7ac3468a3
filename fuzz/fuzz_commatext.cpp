// The comma-text codec of the stored column lists: any text decodes, and a
// decoded list survives being encoded and decoded again unchanged.
#include "FuzzSupport.h"

#include "data/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList items = data::CommaText::decode(fuzz::text(data, size));
    const QString encoded = data::CommaText::encode(items);
    const QStringList again = data::CommaText::decode(encoded);
    if (again != items)
        fuzz::broken("comma text does not survive encode then decode",
                     items.join(QStringLiteral("|")) + QStringLiteral(" -> ") + encoded);
    return 0;
}
