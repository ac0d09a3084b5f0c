/*
 * Shows search results in a dock: the model reads rows on demand from gApp.searchResults,
 * describing each match through DescribeMatch only when a view asks for it, and the delegate
 * paints that row as HTML with the match highlighted. The pane holds a count label above the list.
 * Show resets the model to the new count, focuses the list and selects the first row. A click or
 * Enter on the current row passes its index to the `choose` callback given to the constructor.
 */
#include "qt/results_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "app/search_results.h"
#include "state/app_state.h"

namespace tav::qt {
namespace {

// A role of its own, so the delegate gets HTML while DisplayRole and AccessibleTextRole still get
// the plain "title: line" text.
constexpr int kHtmlRole = Qt::UserRole + 1;

// The paragraph of a row with its match in bold, as HTML.
QString RowHtml(const ResultRow& row) {
    const QString line = QString::fromStdU16String(row.line);
    // Start and length split the line into before, match and after; for example "abcdef" with
    // start 2 and length 2 gives "ab", a bold "cd", then "ef". Each part is escaped on its own, so
    // the bold tags stay markup.
    const auto start = static_cast<qsizetype>(row.emphasisStart);
    const auto length = static_cast<qsizetype>(row.emphasisLength);
    const QString title = QString::fromStdU16String(row.title).toHtmlEscaped();
    return QStringLiteral(
               "<div><span style='color:#555'>%1</span></div><div dir='auto'>%2<b "
               "style='background:#ffe680'>%3</b>%4</div>")
        .arg(title, line.left(start).toHtmlEscaped(), line.mid(start, length).toHtmlEscaped(),
             line.mid(start + length).toHtmlEscaped());
}

// Draws a row's HTML.
class RowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The text is cleared so the style draws only the background and selection, and the HTML
        // is painted over them.
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setDefaultFont(option.font);
        // One line each: the row is cut around its match, not wrapped.
        QTextOption noWrap = document.defaultTextOption();
        noWrap.setWrapMode(QTextOption::NoWrap);
        document.setDefaultTextOption(noWrap);
        document.setHtml(index.data(kHtmlRole).toString());
        // Clear of the edges, so the start of a right-to-left row shows.
        document.setTextWidth(option.rect.width() - 8);
        painter->save();
        // After the translation the document paints from 0,0, and the clip keeps it inside this
        // row.
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        document.drawContents(painter);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Two lines of text; every row the same, so the view never measures
        // the rows it does not show.
        return QSize(option.rect.width(), option.fontMetrics.height() * 2 + 10);
    }
};

// Enter on a row chooses it, as a click does.
class ResultsView final : public QListView {
  public:
    ResultsView(QWidget* parent, std::function<void(int)> choose)
        : QListView(parent), choose_(std::move(choose)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only Return and Enter with a current row are taken here; every other key keeps the
        // list's own navigation.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid()) {
            choose_(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(event);
    }

  private:
    std::function<void(int)> choose_;
};

}  // namespace

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    // Both counts are checked, so a row past either the model's count or the results' count gives
    // an empty value instead of reading past the items.
    if (!index.isValid() || index.row() >= count_ ||
        static_cast<uint32_t>(index.row()) >= gApp.searchResults.count)
        return {};
    if (role != Qt::DisplayRole && role != kHtmlRole && role != Qt::AccessibleTextRole)
        return {};
    ResultRow row{};
    // The match is described again on every request, and a failure leaves that cell empty.
    if (DescribeMatch(gApp.searchResults.items[index.row()], &row) != kOk)
        return {};
    if (role == kHtmlRole)
        return RowHtml(row);
    return QString::fromStdU16String(row.title) + QStringLiteral(": ") +
           QString::fromStdU16String(row.line);
}

void ResultsModel::Reset(int count) {
    // Resetting makes attached views drop their cached rows and sizes before they ask again.
    beginResetModel();
    count_ = count;
    endResetModel();
}

ResultsPane::ResultsPane(QWidget* parent, std::function<void(int)> choose)
    : QDockWidget(QStringLiteral("Search Results"), parent) {
    setObjectName(QStringLiteral("searchResults"));
    setAccessibleName(QStringLiteral("Search Results"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* box = new QWidget(this);
    box->setAccessibleName(QStringLiteral("Search Results"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 4, 4, 4);
    count_ = new QLabel(box);
    count_->setAccessibleName(QStringLiteral("Number of matches"));
    model_ = new ResultsModel(this);
    list_ = new ResultsView(box, choose);
    list_->setAccessibleName(QStringLiteral("Matches"));
    list_->setModel(model_);
    // Uniform sizes depend on the delegate's sizeHint being the same for every row.
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new RowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Clicks are chosen here and Enter in ResultsView, so both paths hand the row index to
    // `choose`.
    connect(list_, &QListView::clicked, this, [choose](const QModelIndex& index) {
        if (index.isValid())
            choose(index.row());
    });
    column->addWidget(count_);
    column->addWidget(list_, 1);
    setWidget(box);
}

void ResultsPane::Show(int count) {
    model_->Reset(count);
    count_->setText(count == 1 ? QStringLiteral("1 match")
                               : QStringLiteral("%1 matches").arg(count));
    show();
    raise();
    list_->setFocus();
    // With no rows, index 0 would be invalid, so nothing is selected.
    if (count > 0)
        list_->setCurrentIndex(model_->index(0));
}

}  // namespace tav::qt
