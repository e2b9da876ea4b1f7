/*
 * Routes every message to one of three sinks, chosen per call: the innermost live recorder; the
 * standard-error writer when unattended or when no backend is installed; otherwise the interactive
 * backend. Recorders form a stack through m_previous and the global pointer, so their lifetimes
 * must nest. MessageHold records OK-only messages and replays them through ShowMessage once
 * released, while passing questions on at once past itself.
 */
#include "platform/services/messagebox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp1252.h"

namespace {

class StderrBackend : public MessageBackend {
public:
    int Show(const MessageRequest& r) override
    {
        const std::string text = Cp1252ToUtf8(r.text);
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        return DefaultAnswer(r.type);
    }
};

int g_unattended = -1; // -1: not decided yet, read from the environment
std::unique_ptr<MessageBackend> g_interactive;
StderrBackend g_stderr;
MessageRecorder* g_recorder = nullptr;

} // namespace

bool IsUnattended() noexcept
{
    if (g_unattended < 0) {
        const char* env = std::getenv("ORDAVO_UNATTENDED");
        // Any non-empty value but "0" turns it on; the answer is cached, so later environment
        // changes count only through SetUnattended.
        g_unattended = (env && *env && std::strcmp(env, "0") != 0) ? 1 : 0;
    }
    return g_unattended == 1;
}

void SetUnattended(bool unattended) noexcept
{
    g_unattended = unattended ? 1 : 0;
}

int DefaultAnswer(unsigned type) noexcept
{
    // The low four bits hold the button set; for example, MB_YESNOCANCEL with MB_DEFBUTTON2 gives
    // IDNO.
    const unsigned buttons = type & 0xF;
    const int second = (type & MB_DEFBUTTON2) != 0;
    const int third = (type & MB_DEFBUTTON3) != 0;
    switch (buttons) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_YESNOCANCEL: return third ? IDCANCEL : (second ? IDNO : IDYES);
    default: return IDOK;
    }
}

std::unique_ptr<MessageBackend> SetMessageBackend(std::unique_ptr<MessageBackend> backend)
{
    auto previous = std::move(g_interactive);
    g_interactive = std::move(backend);
    return previous;
}

int ShowMessage(std::string_view text, unsigned type, std::string_view caption)
{
    MessageRequest request{std::string(text), std::string(caption), type};
    if (g_recorder)
        return g_recorder->Show(request);
    if (IsUnattended() || !g_interactive)
        return g_stderr.Show(request);
    return g_interactive->Show(request);
}

MessageRecorder::MessageRecorder() : m_previous(g_recorder)
{
    g_recorder = this;
}

MessageRecorder::~MessageRecorder()
{
    g_recorder = m_previous;
}

int MessageRecorder::Show(const MessageRequest& request)
{
    m_messages.push_back(request);
    // Once the scripted answers run out, each box gets its default button.
    if (m_answers.empty())
        return DefaultAnswer(request.type);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

MessageHold::~MessageHold()
{
    Release();
}

int MessageHold::Show(const MessageRequest& request)
{
    if ((request.type & 0xF) == MB_OK)
        return MessageRecorder::Show(request);
    // The hold steps out of the chain while the question is asked, so the outer recorder or
    // backend answers it, then steps back in.
    g_recorder = m_previous;
    const int answer = ShowMessage(request.text, request.type, request.caption);
    g_recorder = this;
    return answer;
}

void MessageHold::Release() noexcept
{
    if (m_released)
        return;
    m_released = true;
    // Unhooked before the replay, so the kept messages do not come back into this hold.
    g_recorder = m_previous;
    for (const MessageRequest& m : Messages()) {
        try {
            ShowMessage(m.text, m.type, m.caption);
        } catch (...) {
            // a box that cannot be shown is lost, as it would have been at once
        }
    }
}

std::vector<std::string> MessageRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& m : m_messages)
        texts.push_back(m.text);
    return texts;
}
