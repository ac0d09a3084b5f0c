// The search results list: a dock beside the lesson with the number of
// matches and one row per match (the lesson's title, the paragraph with the
// match in bold). Rows are described by the core when they are drawn, so a
// list of tens of thousands of matches fills at once. Enter or a click on a
// row hands its index to the main window (kWmShowResult); the list keeps its
// place.
#pragma once

#include <QAbstractListModel>
#include <QDockWidget>
#include <QStyledItemDelegate>
#include <functional>

class QLabel;
class QListView;

namespace tav::qt {

// The rows of gApp.searchResults as Qt's views take them.
class ResultsModel final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The list was filled again with `count` rows.
    void Reset(int count);

  private:
    int count_ = 0;
};

class ResultsPane final : public QDockWidget {
  public:
    // `choose` is called with the index of a row chosen.
    ResultsPane(QWidget* parent, std::function<void(int)> choose);
    void Show(int count);
    QListView* list() const { return list_; }
    QLabel* countLabel() const { return count_; }

  private:
    ResultsModel* model_;
    QListView* list_;
    QLabel* count_;
};

}  // namespace tav::qt
