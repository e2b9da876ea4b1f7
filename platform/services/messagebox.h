// The one way any part of the program shows a message or asks a question.
// Interactive runs show a box (the GUI installs its backend at start-up);
// unattended runs, and runs without a display, write the text to standard
// error and answer with the box's default button, so no job ever waits for a
// person. Tests install a recorder.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Box styles, as the callers combine them.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageRequest {
    std::string text;    // cp1252
    std::string caption; // cp1252; empty means the program's name
    unsigned type = MB_OK | MB_ICONEXCLAMATION;
};

class MessageBackend {
public:
    virtual ~MessageBackend() = default;
    virtual int Show(const MessageRequest& request) = 0;
};

// Shows a message or asks a question; returns the answer (IDOK, IDYES, ...).
int ShowMessage(std::string_view text, unsigned type = MB_OK | MB_ICONEXCLAMATION, std::string_view caption = {});

// The button a box answers with when nobody is there to press one.
int DefaultAnswer(unsigned type) noexcept;

// Unattended mode: set by any batch option of the command line, and when the
// environment variable ORDAVO_UNATTENDED is set to a non-empty value other than "0".
bool IsUnattended() noexcept;
void SetUnattended(bool unattended) noexcept;

// Installs the backend used for interactive runs and returns the previous one.
// Null restores the standard-error backend.
std::unique_ptr<MessageBackend> SetMessageBackend(std::unique_ptr<MessageBackend> backend);

// Captures every message and answers from a script (then with the default
// button). While it lives, it receives every message, unattended or not.
class MessageRecorder : public MessageBackend {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    int Show(const MessageRequest& request) override;
    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest>& Messages() const noexcept { return m_messages; }
    std::vector<std::string> Texts() const;
    void Clear() { m_messages.clear(); }

private:
    std::vector<MessageRequest> m_messages;
    std::deque<int> m_answers;

protected:
    MessageRecorder* m_previous = nullptr;
};

// Keeps the plain messages (an OK button only) shown while it lives and shows
// them, in their order, when it is released or ends: for code that must not
// wait on a person while it holds what other runs wait for (a database being
// written). A question is asked at once. Holds nest like recorders.
class MessageHold final : public MessageRecorder {
public:
    MessageHold() = default;
    ~MessageHold() override;
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;

    int Show(const MessageRequest& request) override;
    void Release() noexcept;

private:
    bool m_released = false;
};
