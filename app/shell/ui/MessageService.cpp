/*
 * Turns text keys into message boxes: ShowMessage looks up both keys, fills the arguments into the
 * message only, not into the caption, and returns the box's answer.
 */
#include "app/shell/ui/MessageService.h"

#include "localization/Localization.h"
#include "platform/ui/MessageBox.h"

std::string CMessageService::Text(const std::string& key) const
{
    return m_pTable ? m_pTable->GetString(key) : std::string();
}

std::string CMessageService::FillArguments(const std::string& text,
                                           const std::vector<std::string>& args)
{
    std::string out;
    size_t next = 0;
    // One pass over the text: with arguments a and b, "%s of 5%%: %x" becomes "a of 5%: %xb", the
    // unused b landing at the end.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%' || i + 1 >= text.size())
        {
            out += text[i];
            continue;
        }
        const char c = text[i + 1];
        if (c == '%')
        {
            out += '%';
            ++i;
        }
        else if (c == 's' && next < args.size())
        {
            // The argument goes straight to the output and is not scanned, so a '%' inside it
            // stays.
            out += args[next++];
            ++i;
        }
        else
            out += '%';
    }
    for (; next < args.size(); ++next)
        out += args[next];
    return out;
}

int CMessageService::ShowMessage(const std::string& textKey, const std::vector<std::string>& args,
                                 const std::string& captionKey, UINT iconAndButtons)
{
    return MessageBox(m_pOwner, FillArguments(Text(textKey), args), Text(captionKey),
                      iconAndButtons);
}
