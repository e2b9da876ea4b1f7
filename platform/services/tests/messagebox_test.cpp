/*
 * Checks the message service from four sides: DefaultAnswer maps MB_ type flags to the answer of
 * the default button, unattended mode answers with that default and writes the text to stderr
 * without reaching the backend, MessageRecorder records texts and plays scripted answers, and
 * MessageHold holds plain messages until it is released while questions go through at once.
 */
#include <gtest/gtest.h>

#include "platform/services/messagebox.h"

namespace {

// An interactive backend that must never be reached in unattended mode.
class FailingBackend : public MessageBackend {
public:
    int Show(const MessageRequest&) override
    {
        ADD_FAILURE() << "a box was shown in unattended mode";
        return IDCANCEL;
    }
};

} // namespace

TEST(MessageService, DefaultButtons)
{
    struct Case { unsigned type; int answer; };
    // MB_DEFBUTTON2 picks the second button, so MB_YESNO with it answers IDNO, and MB_DEFBUTTON3
    // with MB_YESNOCANCEL answers IDCANCEL.
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, IDOK}, {MB_OKCANCEL, IDOK}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultAnswer(c.type), c.answer) << c.type;
}

TEST(MessageService, UnattendedNeverReachesTheInteractiveBackend)
{
    // The backend in place before is kept and put back at the end, so later tests use it again.
    auto previous = SetMessageBackend(std::make_unique<FailingBackend>());
    SetUnattended(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage("Replace the form?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessage("Done"), IDOK);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Replace the form?"), std::string::npos);
    EXPECT_NE(err.find("Done"), std::string::npos);
    SetMessageBackend(std::move(previous));
}

TEST(MessageService, RecorderCapturesAndScriptsAnswers)
{
    MessageRecorder recorder;
    recorder.Answer(IDNO);
    EXPECT_EQ(ShowMessage("First?", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessage("Second?", MB_YESNO), IDYES); // script used up: default button
    {
        // While it lives, the inner recorder takes the messages, so "inner" is missing from the
        // outer recorder's list.
        MessageRecorder inner;
        ShowMessage("inner");
        EXPECT_EQ(inner.Texts(), std::vector<std::string>{"inner"});
    }
    ShowMessage("\x80 sign");
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"First?", "Second?", "\x80 sign"}));
}

TEST(MessageService, AHoldShowsItsPlainMessagesWhenReleasedAndAsksQuestionsAtOnce)
{
    MessageRecorder recorder;
    recorder.Answer(IDNO);
    {
        MessageHold held;
        EXPECT_EQ(ShowMessage("first"), IDOK);
        EXPECT_TRUE(recorder.Texts().empty());
        // A question needs its answer now, so it is not held and gets the scripted IDNO.
        EXPECT_EQ(ShowMessage("Go on?", MB_YESNO | MB_ICONQUESTION), IDNO); // asked, not held
        EXPECT_EQ(ShowMessage("second", MB_OK | MB_ICONSTOP, "Caption"), IDOK);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Go on?"});
        held.Release();
        EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"Go on?", "first", "second"}));
        EXPECT_EQ(recorder.Messages().back().caption, "Caption");
        ShowMessage("after"); // straight through once released
    }
    {
        MessageHold held;
        // Ending the hold without calling Release still shows what it held.
        ShowMessage("at the end");
    }
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"Go on?", "first", "second", "after", "at the end"}));
}
