// The Qt dialog host, offscreen: a dialog built from a template of every
// kind of control, driven as a user drives it, and a dialog that draws its
// own client area. The procedures here record what reaches them.
#include "qt/qt_dialog_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/platform.h"

namespace tav::qt {
namespace {

struct Heard {
    uint32_t message;
    uintptr_t wParam;
};

// What the procedures see, and what the test does while a dialog runs.
std::vector<Heard> gHeard;
std::function<void(WindowHandle)> gOnInit;
QtDialogHost* gHost = nullptr;

// Records every message before acting on it, so gHeard keeps the order of arrival, from
// kWmInitDialog first to kWmDestroy last, as the first test checks. It returns 0 whatever the
// message.
intptr_t RecordingProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    gHeard.push_back(Heard{message, wParam});
    if (message == kWmInitDialog && gOnInit)
        gOnInit(dialog);
    // The low word of wParam is the control id and the high word the notification, as MakeWord(id,
    // notification) in HeardCommand builds it. OK and Cancel end the dialog with that id, which is
    // what RunModal then returns.
    if (message == kWmCommand && (LowWord(wParam) == kIdOk || LowWord(wParam) == kIdCancel))
        gHost->EndDialog(dialog, LowWord(wParam));
    if (message == kWmDrawItem) {
        // Owner drawing: the item's own surface, filled red.
        const auto* item = reinterpret_cast<const DrawItem*>(lParam);
        // The brush is made, used and deleted within this one message. AUserDrivesTheControls
        // samples pixel (2, 2) of the "link" button and expects this red.
        const SurfaceObject red = item->surface->CreateSolidBrush(kRed);
        item->surface->FillRect(item->rect, red);
        item->surface->DeleteObject(red);
    }
    return 0;
}

// Each row starts with the control id the tests address (10 to 16); the label's -1 leaves it with
// no id to reach. Id 1003 is absent on purpose, so the test can probe a missing control.
const DialogControl kControls[] = {
    {-1, ControlKind::kLabel, kStyleCentre, 7, 7, 100, 8, u"Choose", 0},
    {10, ControlKind::kEdit, kStyleRight | kStyleAutoHScroll, 7, 20, 100, 12, u"", 0},
    {11, ControlKind::kDropDownList, kStyleSorted, 7, 36, 100, 60, nullptr, 0},
    {12, ControlKind::kSimpleCombo, kStyleSorted, 110, 36, 30, 60, nullptr, 0},
    {13, ControlKind::kRadioButton, 0, 110, 7, 30, 10, u"224", 0},
    {14, ControlKind::kRadioButton, 0, 110, 20, 30, 10, u"5D0", 0},
    {15, ControlKind::kEdit, kStyleMultiLine | kStyleRight, 7, 100, 133, 30, u"", 0},
    {16, ControlKind::kOwnerDrawButton, 0, 7, 132, 60, 8, u"link", 0},
};
// kForm holds all of kControls. kDrawn has a null list and a count of 0, so its client area is
// left to the procedure.
const DialogTemplate kForm = {
    900, u"Form", 150, 140, true, kControls, static_cast<int32_t>(std::size(kControls))};
const DialogTemplate kDrawn = {901, u"Drawn", 120, 100, true, nullptr, 0};

class DialogHostTest : public ::testing::Test {
  protected:
    QtDialogHost host;
    void SetUp() override {
        gHeard.clear();
        gOnInit = nullptr;
        gHost = &host;
    }
    void TearDown() override {
        gOnInit = nullptr;
        gHost = nullptr;
    }
    // Runs `act` once the dialog is shown and running.
    static void WhileRunning(std::function<void()> act) {
        // A zero-delay single shot runs only once an event loop turns, here the modal loop inside
        // RunModal. The 20 ms wait lets the dialog show and settle before `act` touches its
        // widgets.
        QTimer::singleShot(0, [act] {
            QTest::qWait(20);
            act();
        });
    }
    // The whole wParam must match, so the notification code counts too. Escape, for example, must
    // arrive as kIdCancel with notification 0.
    static bool HeardCommand(int32_t id, uint32_t notification) {
        for (const Heard& h : gHeard)
            if (h.message == kWmCommand &&
                h.wParam == MakeWord(static_cast<uint32_t>(id), notification))
                return true;
        return false;
    }
    std::u16string Text(WindowHandle d, int32_t id) {
        char16_t buffer[64];
        host.GetControlText(d, id, buffer, 64);
        return buffer;
    }
};

TEST_F(DialogHostTest, ControlsByIdAsTheProcedureSetsThem) {
    std::vector<std::u16string> items;
    int32_t prefixHit = -2;
    int32_t prefixMiss = -2;
    gOnInit = [&](WindowHandle d) {
        EXPECT_TRUE(host.HasControl(d, 10));
        EXPECT_FALSE(host.HasControl(d, 1003)) << "a control the template lacks";
        // Setting text on an absent id must do nothing, and reading its check gives false.
        host.SetControlText(d, 1003, u"nothing happens");
        EXPECT_FALSE(host.GetCheck(d, 1003));
        for (const char16_t* size : {u"10", u"72", u"8", u"12"})
            host.ComboAdd(d, 12, size);
        for (const char16_t* face : {u"Miriam", u"david", u"David CLM", u"Arial"})
            host.ComboAdd(d, 11, face);
        // The sorted simple combo reads back as 10, 12, 72, 8: the strings are compared as text,
        // not as numbers.
        for (int32_t i = 0; i < host.ComboCount(d, 12); ++i) {
            char16_t buffer[8];
            host.ComboItemText(d, 12, i, buffer, 8);
            items.push_back(buffer);
        }
        // The faces sort as Arial, david, David CLM, Miriam. "DAVID" matches regardless of case,
        // so the first match is index 1.
        prefixHit = host.ComboSelectPrefix(d, 11, u"DAVID");
        // "30" begins none of 10, 12, 72 or 8, so the result is -1.
        prefixMiss = host.ComboSelectPrefix(d, 12, u"30");
        host.SetCheck(d, 14, true);
        host.SetCheck(d, 13, false);
        host.SetControlText(d, 10, u"\u05D2\u05D1\u05D0");
        host.EditLimitText(d, 10, 5);
        host.SetControlText(d, 15, u"\u05EA\u05E9");
        // Ending from inside the init message still returns 7 from RunModal. Every change above is
        // made by the program itself, so no selection notification may follow.
        host.EndDialog(d, 7);
    };
    EXPECT_EQ(host.RunModal(kForm, 0, RecordingProc, 0), 7);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"10", u"12", u"72", u"8"}))
        << "sorted as text: one digit stands after 72";
    EXPECT_EQ(prefixHit, 1) << "the first item that begins with it, in any case: \"david\"";
    EXPECT_EQ(prefixMiss, -1);
    EXPECT_TRUE(gHeard.front().message == kWmInitDialog);
    EXPECT_TRUE(gHeard.back().message == kWmDestroy);
    EXPECT_FALSE(HeardCommand(11, kNotifySelChange)) << "the program's own changes notify nothing";
}

TEST_F(DialogHostTest, AUserDrivesTheControls) {
    WindowHandle dialog = 0;
    gOnInit = [&](WindowHandle d) {
        dialog = d;
        host.ComboAdd(d, 11, u"b");
        host.ComboAdd(d, 11, u"a");
        host.ComboAdd(d, 12, u"16");
        host.ComboAdd(d, 12, u"12");
        host.SetControlText(d, 10, u"\u05D1\u05D0");
        // Puts the caret between the two letters, at position 1.
        host.EditSetSelection(d, 10, 1, 1);
    };
    std::u16string typed, picked, sized;
    QColor drawn;
    bool radio = false;
    int32_t start = -1, end = -1;
    WhileRunning([&] {
        auto* window = qobject_cast<QDialog*>(host.ActiveDialog());
        ASSERT_NE(window, nullptr);
        // A key of the program's keyboard: in front of the caret, which stays before it.
        host.EditReplaceSelection(dialog, 10, u"\u05D2");
        host.EditGetSelection(dialog, 10, &start, &end);
        host.EditSetSelection(dialog, 10, start - 1, start - 1);
        typed = Text(dialog, 10);
        // The test expects this click to check control 13, the first radio button in kControls.
        window->findChildren<QRadioButton*>().front()->click();
        radio = host.GetCheck(dialog, 13);
        QComboBox* combo = window->findChild<QComboBox*>();
        // setCurrentIndex alone is not a user's act. Emitting activated as well is what should
        // make the host send kNotifySelChange for 11. The list is sorted a, b, so index 1 is "b".
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        picked = [&] {
            char16_t buffer[8];
            host.ComboItemText(dialog, 11, host.ComboSelection(dialog, 11), buffer, 8);
            return std::u16string(buffer);
        }();
        QListWidget* list = window->findChild<QListWidget*>();
        // Row 1 of the sorted 12, 16 is "16". The test expects it to appear as the control's text.
        list->setCurrentRow(1);
        sized = Text(dialog, 12);
        QAbstractButton* link = nullptr;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->text() == "link")
                link = b;
        ASSERT_NE(link, nullptr);
        // grab() paints the button, which brings kWmDrawItem to RecordingProc.
        drawn = link->grab().toImage().pixelColor(2, 2);
        link->click();
        // No OK control is in kForm; the test expects the host to supply one in a
        // QDialogButtonBox.
        window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(host.RunModal(kForm, 0, RecordingProc, 0), kIdOk);
    EXPECT_EQ(typed, u"\u05D1\u05D2\u05D0") << "inserted at the caret, in the program's order";
    EXPECT_EQ(start, 2) << "the caret after the new character";
    EXPECT_TRUE(radio);
    EXPECT_TRUE(HeardCommand(13, kNotifyClicked));
    EXPECT_EQ(picked, u"b");
    EXPECT_TRUE(HeardCommand(11, kNotifySelChange));
    EXPECT_EQ(sized, u"16") << "picking from the list shows it in the field";
    EXPECT_TRUE(HeardCommand(12, kNotifySelChange));
    EXPECT_EQ(drawn, QColor(Qt::red)) << "the owner-drawn button shows what the procedure drew";
    EXPECT_TRUE(HeardCommand(16, kNotifyClicked));
}

// A dialog can be closed, never minimised or maximised.
TEST_F(DialogHostTest, ADialogHasNoMinimiseOrMaximiseButton) {
    bool checked = false;
    WhileRunning([&] {
        QDialog* dialog = host.ActiveDialog();
        ASSERT_NE(dialog, nullptr);
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        checked = true;
        dialog->reject();
    });
    host.RunModal(kForm, 0, RecordingProc, 0);
    EXPECT_TRUE(checked);
}

TEST_F(DialogHostTest, EscapeIsCancel) {
    // The test expects Escape to reach the procedure as a Cancel command, which RecordingProc
    // turns into EndDialog(kIdCancel).
    WhileRunning([&] { QTest::keyClick(host.ActiveDialog(), Qt::Key_Escape); });
    EXPECT_EQ(host.RunModal(kForm, 0, RecordingProc, 0), kIdCancel);
    EXPECT_TRUE(HeardCommand(kIdCancel, 0));
}

// A dialog without controls is the procedure's to draw: it hears its size,
// paints on its own surface, and gets keys, taps and its scroll bar.
TEST_F(DialogHostTest, ADialogThatDrawsItsClientArea) {
    WindowHandle dialog = 0;
    gOnInit = [&](WindowHandle d) { dialog = d; };
    int32_t width = 0;
    QColor painted;
    WhileRunning([&] {
        QDialog* window = host.ActiveDialog();
        SurfaceRect client{};
        host.GetClientRect(dialog, &client);
        width = client.right;
        // The GetDC and ReleaseDC calls are paired. RecordingProc paints nothing on kWmPaint, so
        // black at (5, 5) after the repaint shows that this square stayed on the dialog's surface.
        Surface* surface = host.GetDC(dialog);
        ASSERT_NE(surface, nullptr);
        surface->FillRect(SurfaceRect{0, 0, 10, 10}, surface->GetStockObject(kBlackBrush));
        host.ReleaseDC(dialog, surface);
        // The bar checks below read these as a maximum of 20 and a value of 5.
        host.SetScrollInfo(dialog, 0, 20, 5, 4, true);
        QScrollBar* bar = window->findChild<QScrollBar*>();
        EXPECT_EQ(bar->maximum(), 20);
        EXPECT_EQ(bar->value(), 5);
        // One line step down should arrive as kWmVScroll with kSbLineDown in the low word.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QWidget* client_widget = window->focusWidget();
        ASSERT_NE(client_widget, nullptr);
        // The test expects PageDown as kWmKeyDown with kVkNext, and the click that follows as
        // kWmLButtonDown.
        QTest::keyClick(client_widget, Qt::Key_PageDown);
        QTest::mouseClick(client_widget, Qt::LeftButton, {}, QPoint(30, 40));
        client_widget->repaint();
        painted = client_widget->grab().toImage().pixelColor(5, 5);
        host.EndDialog(dialog, 3);
    });
    EXPECT_EQ(host.RunModal(kDrawn, 0, RecordingProc, 0), 3);
    EXPECT_GT(width, 100);
    EXPECT_EQ(painted, QColor(Qt::black)) << "what the procedure drew is shown";
    std::vector<uint32_t> messages;
    for (const Heard& h : gHeard)
        messages.push_back(h.message);
    // Each kind must arrive at least once. Streaming `m` names the kind that is missing.
    for (uint32_t m : {kWmSize, kWmPaint, kWmEraseBkgnd, kWmVScroll, kWmKeyDown, kWmLButtonDown})
        EXPECT_NE(std::find(messages.begin(), messages.end(), m), messages.end()) << m;
    // Every scroll and key message heard must be the expected one, so no other step or key reached
    // the procedure.
    for (const Heard& h : gHeard) {
        if (h.message == kWmVScroll) {
            EXPECT_EQ(LowWord(h.wParam), kSbLineDown);
        }
        if (h.message == kWmKeyDown) {
            EXPECT_EQ(h.wParam, kVkNext);
        }
    }
}

}  // namespace
}  // namespace tav::qt
