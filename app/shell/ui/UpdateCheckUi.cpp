/*
 * Run gives the worker a callback that only posts the wake, and the wake calls ShowResult on the
 * window's thread, where the result is taken and turned into a message.
 */
#include "app/shell/ui/UpdateCheckUi.h"

#include "app/enhance/ViewHost.h"
#include "platform/win/MessageBoxCodes.h"

CUpdateCheckUi::CUpdateCheckUi(IMessageService* messages, std::string productKey,
                               KDSettingReader readSetting, SKDOptions options)
    : m_pMessages(messages), m_kProductKey(std::move(productKey)),
      m_kReadSetting(std::move(readSetting)), m_kOptions(std::move(options)),
      m_kWake([this] { ShowResult(); })
{
}

bool CUpdateCheckUi::Run()
{
    return m_kCheck.Start(
        m_kProductKey, m_kReadSetting, [this] { m_kWake.Post(); }, m_kOptions);
}

void CUpdateCheckUi::ShowResult()
{
    // Also entered from the message box's own loop: a result is taken once.
    SKDResult result;
    if (!m_kCheck.TakeResult(result))
        return;
    const SUpdateMessage message = GetUpdateMessage(result);
    // Counted before the box opens, since ShowMessage returns only after it closes, and counted
    // even without a message service.
    m_iShown++;
    if (m_pMessages)
        m_pMessages->ShowMessage(message.textKey, message.args, "ID_TITTLE_NAME",
                                 MB_OK | message.icon);
}
