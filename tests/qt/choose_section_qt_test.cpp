// The Choose Section dialog in the reader window with the Qt dialog host and
// the built-in almanac: Ctrl+D and the Choose Article button open it with
// the current lesson revealed, a click on a lesson opens that lesson, and a
// bookmark heads the outline and is stored at exit.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <utility>
#include <vector>

#include "app/choose_section.h"
#include "outline/outline_keys.h"
#include "outline/outline_view.h"
#include "platform/messages.h"
#include "qt/accessible_walk.h"
#include "qt/qt_bitmaps.h"
#include "qt/qt_dialog_host.h"
#include "qt/reader_fixture.h"
#include "qt/view_accessible.h"

namespace tav::test {
namespace {

class ChooseSectionQtTest : public ReaderWindowTest {
  protected:
    qt::QtDialogHost dialogs;
    QtBitmaps bitmaps;

    void SetUp() override {
        ReaderWindowTest::SetUp();
        gPlatform.dialogs = &dialogs;
        gPlatform.bitmaps = &bitmaps;
        // An earlier test's window asked the application to quit when it
        // went; with no loop running that request stays behind and would end
        // the dialog's own loop at once. A loop of the application's own
        // takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Opens the dialog with `open` and runs `act` once it is up; a dialog
    // the test did not close is cancelled, so a failing test cannot hang.
    void WhileOpen(const std::function<void()>& open, std::function<void(QDialog*)> act) {
        window->activateWindow();  // window shortcuts need the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* poll = new QTimer(window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [this, poll, act] {
            QDialog* dialog = dialogs.ActiveDialog();
            if (dialog == nullptr || !dialog->isVisible())
                return;
            poll->stop();
            QTest::qWait(30);
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        poll->start();
        open();
        poll->stop();
    }
    void PressCtrlD() { QTest::keyClick(window->view(), Qt::Key_D, Qt::ControlModifier); }

    // The client widget the outline is drawn on: the dialog's widget that
    // is neither its scroll bar nor its buttons.
    static QWidget* Client(QDialog* dialog) {
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QScrollBar*>(w) == nullptr &&
                qobject_cast<QDialogButtonBox*>(w) == nullptr)
                return w;
        }
        return nullptr;
    }

    // The view of the open dialog.
    static OutlineView* ViewOf(QDialog* dialog) {
        const ChooseSectionState* state = ChooseSectionOf(reinterpret_cast<WindowHandle>(dialog));
        return state != nullptr ? state->view : nullptr;
    }

    // The drawn row of the first shown entry with IndexId `id`: -1 if none.
    static int32_t RowOf(QDialog* dialog, uint16_t id) {
        const OutlineView& v = *ViewOf(dialog);
        int32_t row = -static_cast<int32_t>(v.topLine);
        for (uint32_t i = 0; i < v.entryCount; ++i) {
            if ((v.entries[i].attribute & 0x80) == 0)
                continue;
            if (v.entries[i].id == id)
                return row;
            ++row;
        }
        return -1;
    }
    // Where a click lands on the text of the first line of `id`.
    static QPoint PointOf(QDialog* dialog, uint16_t id) {
        const OutlineView& v = *ViewOf(dialog);
        int32_t y = v.top;
        int32_t row = -static_cast<int32_t>(v.topLine);
        for (uint32_t i = 0; i < v.entryCount; ++i) {
            const OutlineEntry& e = v.entries[i];
            if ((e.attribute & 0x80) == 0)
                continue;
            if (row >= 0) {
                if (e.id == id)
                    return QPoint(EntryX(e) + e.width / 2, y + e.height / 2);
                y += e.height;
            }
            ++row;
        }
        return QPoint(-1, -1);
    }
};

TEST_F(ChooseSectionQtTest, CtrlDOpensTheOutlineAndAClickOpensALesson) {
    Start();
    ASSERT_EQ(gApp.lesson, kTodaysLesson);
    bool ran = false;
    WindowHandle handle = 0;
    WhileOpen([&] { PressCtrlD(); },
              [&](QDialog* dialog) {
                  ran = true;
                  handle = reinterpret_cast<WindowHandle>(dialog);
                  EXPECT_EQ(dialog->windowTitle(), "Choose Section");
                  ASSERT_NE(ViewOf(dialog), nullptr);
                  ASSERT_NE(ViewOf(dialog)->document.bytes, nullptr) << "the built-in outline";
                  // Psalm 66 is in the second book, closed at first: revealed.
                  const int32_t row = RowOf(dialog, 0x4000 | kTodaysLesson);
                  ASSERT_GE(row, 0);
                  auto* bar = dialog->findChild<QScrollBar*>();
                  ASSERT_NE(bar, nullptr);
                  EXPECT_EQ(bar->maximum(), ViewOf(dialog)->lastTopLine);
                  // The lesson after it is revealed too: a click on it.
                  const QPoint next = PointOf(dialog, 0x4000 | (kTodaysLesson + 1));
                  ASSERT_GE(next.y(), 0);
                  QTest::mouseClick(Client(dialog), Qt::LeftButton, {}, next);
              });
    EXPECT_TRUE(ran);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr);
    EXPECT_EQ(dialogs.DialogParam(handle), 0) << "the dialog and its view are gone";
}

// The outline filled the handheld's screen; over a desktop window it takes
// most of the window's height, and its view is laid out for that size.
TEST_F(ChooseSectionQtTest, TheOutlineTakesTheWindowsHeight) {
    Start();
    window->resize(520, 720);
    QApplication::processEvents();
    WhileOpen([&] { PressCtrlD(); },
              [&](QDialog* dialog) {
                  EXPECT_GE(dialog->height(), window->height() * 9 / 10);
                  EXPECT_LE(dialog->width(), window->width());
                  ASSERT_NE(ViewOf(dialog), nullptr);
                  EXPECT_EQ(ViewOf(dialog)->height, Client(dialog)->height());
              });
}

TEST_F(ChooseSectionQtTest, GroupsOpenAndCloseWithTheirMarkers) {
    Start();
    QAction* choose = nullptr;
    for (QAction* a : window->findChild<QToolBar*>()->actions())
        if (a->toolTip() == "Choose Article")
            choose = a;
    ASSERT_NE(choose, nullptr);
    EXPECT_TRUE(choose->isEnabled());
    bool ran = false;
    WhileOpen([&] { choose->trigger(); },
              [&](QDialog* dialog) {
                  ran = true;
                  QWidget* client = Client(dialog);
                  const uint16_t firstBook = ViewOf(dialog)->entries[0].id;
                  ASSERT_NE(firstBook & 0x8000, 0) << "the outline starts with a group";
                  // To the top, where the first book is (the lesson shown is selected lower).
                  dialog->findChild<QScrollBar*>()->triggerAction(QAbstractSlider::SliderToMinimum);
                  const uint16_t shown = ViewOf(dialog)->shownCount;
                  client->repaint();
                  const QImage open = client->grab().toImage();
                  QTest::mouseClick(client, Qt::LeftButton, {}, PointOf(dialog, firstBook));
                  EXPECT_NE(ViewOf(dialog)->shownCount, shown) << "the first book opened or closed";
                  client->repaint();
                  const QImage toggled = client->grab().toImage();
                  EXPECT_NE(open, toggled);
                  // The marker stands right of the group's text: its pixels changed.
                  const OutlineEntry& e = ViewOf(dialog)->entries[0];
                  const QRect marker(EntryX(e) + e.width + 4, e.height / 2 - 4, 9, 9);
                  EXPECT_NE(open.copy(marker), toggled.copy(marker));
                  int dark = 0;
                  for (int y = marker.top(); y <= marker.bottom(); ++y)
                      for (int x = marker.left(); x <= marker.right(); ++x)
                          dark += qGray(toggled.pixel(x, y)) < 128 ? 1 : 0;
                  EXPECT_GT(dark, 9) << "a marker is drawn";
              });
    EXPECT_TRUE(ran);
    EXPECT_EQ(gApp.lesson, kTodaysLesson) << "closed without a choice";
}

TEST_F(ChooseSectionQtTest, ABookmarkHeadsTheOutlineAndIsStored) {
    Start();
    QAction* bookmark = window->action(kCmdBookmark);
    ASSERT_NE(bookmark, nullptr);
    ASSERT_TRUE(bookmark->isEnabled());
    bookmark->trigger();
    EXPECT_TRUE(bookmark->isChecked());
    bool ran = false;
    WhileOpen([&] { PressCtrlD(); },
              [&](QDialog* dialog) {
                  ran = true;
                  EXPECT_EQ(RowOf(dialog, 0x8877), 0) << "the bookmarks page first";
                  EXPECT_EQ(RowOf(dialog, 0x4000 | kTodaysLesson), 1);
              });
    EXPECT_TRUE(ran);
    window->DestroyWindow(window->handle());
    const FakeRegistry::Value* stored = registry.Get(kSettingsKey, u"Bookmarks");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bytes, (std::vector<uint8_t>{kTodaysLesson, 0, 0, 0}));
}

}  // namespace
}  // namespace tav::test

namespace tav::test {
namespace {

// Keys only: the lesson shown arrives selected inside its open group, the
// arrows move and open groups, typing a number jumps, Enter opens.
TEST_F(ChooseSectionQtTest, TheOutlineByKeysAlone) {
    Start();
    ASSERT_EQ(gApp.lesson, kTodaysLesson);
    bool ran = false;
    WhileOpen([&] { PressCtrlD(); },
              [&](QDialog* dialog) {
                  ran = true;
                  QWidget* client = Client(dialog);
                  EXPECT_TRUE(client->hasFocus());
                  OutlineView* view = ViewOf(dialog);
                  ASSERT_NE(view, nullptr);
                  // Selected at the start: Psalm 66, with every psalm of its book shown.
                  int32_t selected = SelectedOutlineEntry(view);
                  ASSERT_GE(selected, 0);
                  EXPECT_EQ(view->entries[selected].id, 0x4000 | kTodaysLesson);
                  for (uint16_t psalm = 42; psalm <= 72; ++psalm) {
                      bool shown = false;
                      for (uint32_t i = 0; i < view->entryCount; ++i)
                          shown = shown || (view->entries[i].id == (0x4000 | psalm) &&
                                            (view->entries[i].attribute & 0x80) != 0);
                      EXPECT_TRUE(shown) << psalm;
                  }
                  // Home, then Down moves the selection.
                  QTest::keyClick(client, Qt::Key_Home);
                  selected = SelectedOutlineEntry(view);
                  ASSERT_GE(selected, 0);
                  EXPECT_EQ(view->topLine, 0);
                  const uint16_t first = view->entries[selected].id;
                  QTest::keyClick(client, Qt::Key_Down);
                  EXPECT_NE(view->entries[SelectedOutlineEntry(view)].id, first);
                  // A closed group opens with Right, closes with Left.
                  QTest::keyClick(client, Qt::Key_End);
                  const int32_t last = SelectedOutlineEntry(view);
                  ASSERT_GE(last, 0);
                  if ((view->entries[last].id & 0x8000) != 0) {
                      const uint16_t shown = view->shownCount;
                      QTest::keyClick(client, Qt::Key_Right);
                      EXPECT_GT(view->shownCount, shown);
                      QTest::keyClick(client, Qt::Key_Left);
                      EXPECT_EQ(view->shownCount, shown);
                  }
                  // "119" jumps to Psalm 119 and shows it; Enter opens it.
                  QTest::keyClicks(client, QStringLiteral("119"));
                  selected = SelectedOutlineEntry(view);
                  ASSERT_GE(selected, 0);
                  EXPECT_EQ(view->entries[selected].id, 0x4000 | 119);
                  const int32_t row = RowOf(dialog, 0x4000 | 119);
                  EXPECT_GE(row, 0);
                  EXPECT_LT(row, view->paintedCount);
                  QTest::keyClick(client, Qt::Key_Return);
              });
    EXPECT_TRUE(ran);
    EXPECT_EQ(gApp.lesson, 119);
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr);
}

// OK opens the lesson selected; Escape leaves the lesson as it was.
TEST_F(ChooseSectionQtTest, OkOpensTheSelectionAndEscapeNothing) {
    Start();
    WhileOpen([&] { PressCtrlD(); },
              [&](QDialog* dialog) {
                  QTest::keyClicks(Client(dialog), QStringLiteral("23"));
                  QTest::keyClick(Client(dialog), Qt::Key_Escape);
              });
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    WhileOpen([&] { PressCtrlD(); },
              [&](QDialog* dialog) {
                  QTest::keyClicks(Client(dialog), QStringLiteral("23"));
                  auto* buttons = dialog->findChild<QDialogButtonBox*>();
                  ASSERT_NE(buttons, nullptr);
                  buttons->button(QDialogButtonBox::Ok)->click();
              });
    EXPECT_EQ(gApp.lesson, 23);
}

// What a screen reader is given of the outline, asked through Qt's
// accessibility API: a list of the shown records, named by their text, the
// keyboard's selection selected and focused, groups expanded or collapsed,
// and events as the keys move the selection and open and close groups.
std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> gOutlineEvents;

void RecordOutlineEvent(QAccessibleEvent* event) {
    gOutlineEvents.emplace_back(event->type(), event->accessibleInterface());
}

bool Announced(QAccessible::Event type, QAccessibleInterface* item) {
    for (const auto& [t, i] : gOutlineEvents)
        if (t == type && i == item)
            return true;
    return false;
}

// The records the view shows, as (first line, IndexId), in order.
std::vector<std::pair<uint32_t, uint16_t>> ShownRecords(const OutlineView& view) {
    std::vector<std::pair<uint32_t, uint16_t>> records;
    for (uint32_t i = 0; i < view.entryCount; ++i) {
        const bool starts = i == 0 || view.entries[i - 1].id != view.entries[i].id;
        if (starts && (view.entries[i].attribute & 0x80) != 0)
            records.emplace_back(i, view.entries[i].id);
    }
    return records;
}

TEST_F(ChooseSectionQtTest, AScreenReaderGetsTheOutlineAsAListOfNamedItems) {
    Start();
    qt::SetAccessibilityUpdate(RecordOutlineEvent);
    bool ran = false;
    WhileOpen(
        [&] { PressCtrlD(); },
        [&](QDialog* dialog) {
            ran = true;
            QWidget* client = Client(dialog);
            const OutlineView* view = ViewOf(dialog);
            ASSERT_NE(view, nullptr);
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(client);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->role(), QAccessible::List);
            EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Choose Section"));

            // One item per shown record, in order, each named, with its
            // group's state and the selection's.
            const auto checkItems = [&] {
                const auto records = ShownRecords(*view);
                ASSERT_EQ(list->childCount(), static_cast<int>(records.size()));
                const int32_t selected = SelectedOutlineEntry(view);
                for (size_t k = 0; k < records.size(); ++k) {
                    SCOPED_TRACE(k);
                    QAccessibleInterface* item = list->child(static_cast<int>(k));
                    ASSERT_NE(item, nullptr);
                    EXPECT_EQ(item->role(), QAccessible::ListItem);
                    EXPECT_EQ(list->indexOfChild(item), static_cast<int>(k));
                    EXPECT_EQ(item->parent(), list);
                    EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
                    const OutlineEntry& entry = view->entries[records[k].first];
                    const QAccessible::State state = item->state();
                    const bool group = (entry.id & 0x8000) != 0;
                    EXPECT_EQ(state.expandable, group);
                    EXPECT_EQ(state.expanded, group && (entry.attribute & 0x40) != 0);
                    EXPECT_EQ(state.collapsed, group && (entry.attribute & 0x40) == 0);
                    const bool isSelected = static_cast<int32_t>(records[k].first) == selected;
                    EXPECT_EQ(state.selected, isSelected);
                    EXPECT_EQ(state.focused, isSelected);
                }
            };
            checkItems();

            // At the start the lesson shown is the focused item, on the
            // page, found again at its place.
            QAccessibleInterface* focused = list->focusChild();
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(focused->state().selected);
            const QRect place = focused->rect();
            ASSERT_TRUE(place.isValid());
            EXPECT_TRUE(
                QRect(client->mapToGlobal(QPoint(0, 0)), client->size()).contains(place.center()));
            EXPECT_EQ(list->childAt(place.center().x(), place.center().y()), focused);

            // A group and its member are named by their own texts.
            QStringList names;
            for (int k = 0; k < list->childCount(); ++k)
                names << list->child(k)->text(QAccessible::Name);
            EXPECT_EQ(names.removeDuplicates(), 0) << names.join(u'|').toStdString();

            // Down moves the focus and the selection to the next item.
            const int at = list->indexOfChild(focused);
            gOutlineEvents.clear();
            QTest::keyClick(client, Qt::Key_Down);
            QAccessibleInterface* next = list->child(at + 1);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(list->focusChild(), next);
            EXPECT_FALSE(focused->state().selected);
            EXPECT_TRUE(next->state().selected);
            EXPECT_TRUE(Announced(QAccessible::Focus, next));
            EXPECT_TRUE(Announced(QAccessible::Selection, next));
            EXPECT_TRUE(Announced(QAccessible::StateChanged, focused));
            checkItems();

            // A closed group opens with Right and closes with Left: its
            // state changes and is told, its members come and go.
            QTest::keyClick(client, Qt::Key_End);
            QAccessibleInterface* last = list->focusChild();
            ASSERT_NE(last, nullptr);
            ASSERT_TRUE(last->state().collapsed) << "the outline ends with a closed group";
            const int before = list->childCount();
            gOutlineEvents.clear();
            QTest::keyClick(client, Qt::Key_Right);
            EXPECT_TRUE(last->state().expanded);
            EXPECT_GT(list->childCount(), before);
            EXPECT_TRUE(Announced(QAccessible::StateChanged, last));
            EXPECT_TRUE(Announced(QAccessible::ObjectShow, list->child(before)));
            checkItems();
            QAccessibleInterface* member = list->child(before);
            gOutlineEvents.clear();
            QTest::keyClick(client, Qt::Key_Left);
            EXPECT_TRUE(last->state().collapsed);
            EXPECT_EQ(list->childCount(), before);
            EXPECT_TRUE(Announced(QAccessible::StateChanged, last));
            EXPECT_TRUE(Announced(QAccessible::ObjectHide, member));
            EXPECT_FALSE(member->isValid());
            checkItems();

            // Nothing in the dialog is left without a name.
            int seen = 0;
            const std::vector<std::string> unnamed =
                UnnamedInterfaces(QAccessible::queryAccessibleInterface(dialog), &seen);
            EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
            EXPECT_GT(seen, list->childCount());

            // "119" selects Psalm 119; its item's press action opens it.
            QTest::keyClicks(client, QStringLiteral("119"));
            QAccessibleInterface* psalm = list->focusChild();
            ASSERT_NE(psalm, nullptr);
            QAccessibleActionInterface* actions = psalm->actionInterface();
            ASSERT_NE(actions, nullptr);
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            actions->doAction(QAccessibleActionInterface::pressAction());
        });
    qt::SetAccessibilityUpdate(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_EQ(gApp.lesson, 119);
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr);
}

// The outline is drawn on the page's colours: dark over a page read at
// night (it stayed white before), light by day; the dialog's own frame and
// buttons follow.
TEST_F(ChooseSectionQtTest, TheOutlineFollowsNightReading) {
    Start();
    const bool desktopDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    for (const bool night : {true, false}) {
        SCOPED_TRACE(night ? "night" : "day");
        window->SetNight(window->handle(), night);
        int outlineLightness = -1;
        int frameLightness = -1;
        WhileOpen([this] { PressCtrlD(); },
                  [&](QDialog* dialog) {
                      QWidget* client = Client(dialog);
                      ASSERT_NE(client, nullptr);
                      const QImage image = client->grab().toImage();
                      qint64 sum = 0;
                      for (int y = 0; y < image.height(); ++y)
                          for (int x = 0; x < image.width(); ++x)
                              sum += QColor(image.pixel(x, y)).lightness();
                      outlineLightness = static_cast<int>(sum / (image.width() * image.height()));
                      frameLightness = dialog->palette().color(QPalette::Window).lightness();
                  });
        ASSERT_GE(outlineLightness, 0) << "no dialog";
        if (night) {
            EXPECT_LT(outlineLightness, 90);
            EXPECT_LT(frameLightness, 128);
        } else {
            EXPECT_GT(outlineLightness, 160);
            EXPECT_EQ(frameLightness < 128, desktopDark) << "the desktop's own palette";
        }
    }
}

}  // namespace
}  // namespace tav::test
