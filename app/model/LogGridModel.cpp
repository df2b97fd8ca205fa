/*
 * Serves a Qt table view from a data set. rows_ maps grid rows to record ordinals, and each row's
 * texts are read a page at a time into pages_: the root field's text first, then one text per
 * column. The link reacts to the data set: a change of activity or data rebuilds the rows, while a
 * change of a record only drops the read texts, sort keys and search matches. While ownMove_ is
 * set, the model is moving the cursor itself, and the link ignores the data set changes that
 * causes.
 */
#include "app/model/LogGridModel.h"

#include <QColor>
#include <QFont>
#include <QScopedValueRollback>
#include <algorithm>

#include "app/common/CursorExcursion.h"
#include "app/common/MessageDialog.h"
#include "app/common/TextDecoding.h"
#include "db/DataSet.h"

namespace tavisto {

void TLogGridModel::TLink::DataSetChanged() {
    if (!model_.ownMove_) model_.Rebuild();
}

void TLogGridModel::TLink::RecordChanged(TField* /*field*/) {
    if (model_.ownMove_ || model_.rows_.Count() == 0) return;
    // The rows stay, but any shown text, sort key or search match may be stale, so every cell is
    // reported changed.
    model_.ClearTexts();
    model_.ForgetSortKeys();
    model_.matches_.Forget();
    Q_EMIT model_.dataChanged(model_.index(0, 0),
                              model_.index(model_.rows_.Count() - 1, model_.columnCount() - 1));
}

TLogGridModel::TLogGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TLogGridModel::~TLogGridModel() = default;

void TLogGridModel::SetColumns(std::vector<TColumn> columns, std::string rootDataField) {
    beginResetModel();
    columns_ = std::move(columns);
    rootDataField_ = std::move(rootDataField);
    // Fields are looked up by name again because the columns changed; the cached pages hold one
    // text per old column and are dropped.
    BindFields();
    pages_.clear();
    endResetModel();
}

void TLogGridModel::SetDataSource(TDataSource* source) {
    link_.SetDataSource(source);
    Rebuild();
}

TDataSet* TLogGridModel::ActiveDataSet() const {
    return link_.Active() ? link_.DataSet() : nullptr;
}

void TLogGridModel::BindFields() {
    fields_.clear();
    const TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr) return;
    fields_.push_back(dataSet->FindField(rootDataField_));
    for (const TColumn& column : columns_) fields_.push_back(dataSet->FindField(column.fieldName));
}

void TLogGridModel::Rebuild() {
    beginResetModel();
    ClearTexts();
    ForgetSortKeys();
    // Cleared because the Reset below puts the rows back in table order.
    sortKeys_.clear();
    staleRows_.clear();
    BindFields();
    const TDataSet* dataSet = ActiveDataSet();
    matches_.Forget();
    rows_.Reset(dataSet != nullptr ? dataSet->RecordCount() : 0,
                dataSet != nullptr ? dataSet->BookmarkSize() : 0);
    // With a filter on, only the records that pass it stay rows.
    if (filter_.Active()) ShowPassingRecordsOrAll();
    endResetModel();
}

int TLogGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.Count();
}

int TLogGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TLogGridModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, indexes with a parent, and rows or columns out of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            if (IsUndated(index)) return QStringLiteral("(ohne Datum)");
            // Column c's text is entry c + 1, because entry 0 holds the root field's text; value()
            // gives an empty text past the end of the list.
            return RowTexts(index.row()).value(index.column() + 1);
        case Qt::FontRole:
            if (IsUndated(index)) {
                QFont font;
                font.setItalic(true);
                return font;
            }
            return {};
        case Qt::ToolTipRole: {
            const QString text = FullText(index.row(), index.column());
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::BackgroundRole:
            if (!highlight_.isEmpty() && RowTexts(index.row())
                                             .value(index.column() + 1)
                                             .contains(highlight_, Qt::CaseInsensitive)) {
                return QColor(255, 230, 120);
            }
            return {};
        case Qt::ForegroundRole:
            if (!highlight_.isEmpty() && RowTexts(index.row())
                                             .value(index.column() + 1)
                                             .contains(highlight_, Qt::CaseInsensitive)) {
                // Black text goes with the fixed highlight background, whatever the palette's text
                // colour.
                return QColor(Qt::black);
            }
            return {};
        default:
            return {};
    }
}

bool TLogGridModel::IsUndated(const QModelIndex& index) const {
    const TField* field = ColumnField(index.column());
    // An empty text in a date-time column counts as undated.
    return field != nullptr && field->DataType() == ftDateTime &&
           RowTexts(index.row()).value(index.column() + 1).isEmpty();
}

QVariant TLogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return columns_[section].caption;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

Qt::ItemFlags TLogGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TLogGridModel::SetPageSize(int rows) {
    // A count of 0 or less gives 1.
    pageSize_ = std::max(1, rows);
}

int TLogGridModel::DisplayWidth(int column) const {
    const TDataSet* dataSet = link_.DataSet();
    if (dataSet == nullptr || column < 0 || column >= columnCount()) return 0;
    // Looks the field up by name on each call instead of using fields_.
    const TField* field = dataSet->FindField(columns_[column].fieldName);
    return field != nullptr ? field->DisplayWidth() : 0;
}

QString TLogGridModel::SearchText(int row) const {
    if (row < 0 || row >= rows_.Count()) return {};
    return RowTexts(row).value(0);
}

const QStringList* TLogGridModel::CachedTexts(int row) const {
    for (const TPage& page : pages_) {
        const int offset = row - page.first;
        // Scans the cached pages in turn; a row is found in the page whose range of rows covers
        // it.
        if (offset >= 0 && offset < static_cast<int>(page.rows.size())) return &page.rows[offset];
    }
    return nullptr;
}

const QStringList& TLogGridModel::RowTexts(int row) const {
    // The returned list lives in pages_ and holds only until the texts are cleared.
    if (const QStringList* texts = CachedTexts(row)) return *texts;
    // If the read still leaves no page for the row, the static empty list is returned, and all of
    // its texts read as empty.
    ReadPage(row);
    if (const QStringList* texts = CachedTexts(row)) return *texts;
    static const QStringList kNoTexts;
    return kNoTexts;
}

void TLogGridModel::ClearTexts() {
    // With every page dropped, the next request for any row reads it again.
    pages_.clear();
}

}  // namespace tavisto
