#pragma once

#include <QStyledItemDelegate>

namespace lookup {

// Paints a grid cell as the style's own item delegate does, with less work for the common cell:
// one line of text that fits. The style lays such a text out three or four times per paint (to
// place it, to find whether it must be cut, to cut it, to draw it); here it is laid out once and
// drawn from that layout, onto the background, selection and focus frame the style draws. Any
// other cell (cut, several lines, icon or check box) is left to the style.
//
// A cell of a truth value or an option is edited with a list of its words; the stored number
// goes to the model.
class Zellmaler : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace lookup
