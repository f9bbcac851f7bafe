// A text field's editing as its delegate sees it: questions before each step,
// notices after.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/TextField.h"

namespace qvb::ui::test {
namespace {

// Records every question and notice; answers as told.
struct Recorder : TextFieldDelegate {
  // One entry per call, in the order the field made them, so a test can compare the whole
  // conversation at once; the texts in the expected lists must match these strings exactly.
  std::vector<std::string> calls;
  bool begin = true, end = true;
  std::size_t maxBytes = 100;
  bool textFieldShouldBeginEditing(TextField&) override {
    calls.push_back("should-begin");
    return begin;
  }
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("did-begin"); }
  bool textFieldShouldEndEditing(TextField&) override {
    calls.push_back("should-end");
    return end;
  }
  void textFieldDidEndEditing(TextField& f) override { calls.push_back("did-end " + f.text()); }
  bool textFieldShouldChangeCharacters(TextField& f, std::size_t at, std::size_t length,
                                       const std::string& text) override {
    calls.push_back("change " + std::to_string(at) + "+" + std::to_string(length) + " '" + text + "'");
    // Counts bytes, not characters, of the text as it would be after the change. With maxBytes 3
    // and "abc" in the field, inserting "d" gives 3 - 0 + 1 = 4 and is refused. The sizes are
    // unsigned, so the replaced length must lie within the text.
    return f.text().size() - length + text.size() <= maxBytes;
  }
  bool textFieldShouldReturn(TextField&) override {
    calls.push_back("return");
    return true;
  }
};

class TextFieldTest : public UiTest {
 protected:
  TextFieldTest() {
    root->addSubview(field);
    root->addSubview(other);
    // Only field gets the recorder; other stays without a delegate, so nothing it does adds to
    // calls.
    field->setDelegate(recorder);
    field->addTarget(ControlEvent::EditingChanged, [this](Control&) { ++changes; });
  }
  std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 300, 300});
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{0, 0, 100, 30});
  std::shared_ptr<TextField> other = std::make_shared<TextField>(Rect{0, 40, 100, 30});
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  int changes = 0;
};

// Positions and lengths are in bytes: "中" takes three in UTF-8, so it goes in at 2+0 and comes out
// as 2+3. The insertion of "ab", that of "中" and the deletion make the three EditingChanged
// events; pressing return adds none.
TEST_F(TextFieldTest, TypingAsksBeforeEachChangeAndEndingTheTreesEditingEndsIt) {
  EXPECT_TRUE(field->becomeFirstResponder());
  field->insertText("ab");
  field->insertText("中");
  field->deleteBackward();  // the whole last character, not its last byte
  field->pressReturn();
  EXPECT_TRUE(endEditing(*root, false));
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(recorder->calls,
            (std::vector<std::string>{"should-begin", "did-begin", "change 0+0 'ab'", "change 2+0 '中'",
                                      "change 2+3 ''", "return", "should-end", "did-end ab"}));
  EXPECT_EQ(changes, 3);
}

TEST_F(TextFieldTest, TheDelegateCanRefuseEachStep) {
  recorder->begin = false;
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  field->insertText("x");  // not editing: no typing
  EXPECT_EQ(field->text(), "");

  recorder->begin = true;
  recorder->maxBytes = 3;
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("abc");
  field->insertText("d");  // over the limit: refused
  // The text already fills its three bytes, so anything added is refused here too.
  field->typeText("wxyz");
  EXPECT_EQ(field->text(), "abc");

  recorder->end = false;
  // The refusal comes from field's delegate: other has to end field's editing first, and end is
  // false.
  EXPECT_FALSE(other->becomeFirstResponder()) << "the editing field keeps editing";
  EXPECT_TRUE(field->isEditing());
  EXPECT_FALSE(other->isEditing());
  // end is still false here. Forcing skips the question, but the closing notice is still sent,
  // with the text as it stands.
  EXPECT_TRUE(endEditing(*root, true)) << "forced, without asking";
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(recorder->calls.back(), "did-end abc");

  EXPECT_EQ(changes, 1) << "only the accepted change";
}

TEST_F(TextFieldTest, BeginningOneFieldEndsTheOther) {
  other->becomeFirstResponder();
  field->becomeFirstResponder();
  EXPECT_FALSE(other->isEditing());
  EXPECT_TRUE(field->isEditing());
  // A field whose delegate has gone edits without one.
  recorder.reset();
  field->insertText("x");
  EXPECT_EQ(field->text(), "x");
}

}  // namespace
}  // namespace qvb::ui::test
