/*
 * A delegate for the grids of Tabellenmodell that draws single-line texts fitting their cell
 * itself. It also swaps the default editor for a drop-down list in two cases. The orders' state
 * column lists state texts for the row, while a column with choices lists words but stores
 * numbers. Creating, filling and writing back the editor each test the state column first, then
 * the choices, and otherwise fall back to QStyledItemDelegate. For a model that is not a
 * Tabellenmodell, both tests fail.
 */
#include "zellmaler.h"

#include "spalten.h"
#include "tabellenmodell.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace lookup {

namespace {

// The choices of the cell's column; empty for a column of free text.
QList<Wahl> wahlVon(const QModelIndex& index) {
    const auto* m = qobject_cast<const Tabellenmodell*>(index.model());
    return m ? m->wahlVon(index.column()) : QList<Wahl>();
}

// The orders' state: a list of the state the row holds and those it may go to now.
QStringList statusWahl(const QModelIndex& index) {
    // quelle() is only offered non-const, hence the cast away from the view's const model; the
    // empty row for a new record gets an empty list.
    auto* m = qobject_cast<Tabellenmodell*>(const_cast<QAbstractItemModel*>(index.model()));
    if (!m || m->quelle().statusSpalte() != index.column() || m->istNeueZeile(index.row()))
        return {};
    return m->quelle().statusWahl(index.row());
}

bool istStatus(const QModelIndex& index) {
    const auto* m = qobject_cast<const Tabellenmodell*>(index.model());
    return m && const_cast<Tabellenmodell*>(m)->quelle().statusSpalte() == index.column();
}

} // namespace

QWidget* Zellmaler::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The state column is tested before the choices, so it gets its text list even if the column
    // also had choices.
    if (istStatus(index)) {
        auto* liste = new QComboBox(parent);
        liste->setFrame(false);
        liste->setObjectName(QStringLiteral("StatusListe"));
        liste->addItems(statusWahl(index));
        return liste;
    }
    const QList<Wahl> wahl = wahlVon(index);
    if (wahl.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* liste = new QComboBox(parent);
    liste->setFrame(false);
    for (const Wahl& w : wahl)
        liste->addItem(w.text, w.wert);
    return liste;
}

void Zellmaler::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* liste = qobject_cast<QComboBox*>(editor);
    if (liste && istStatus(index)) {
        // The state list holds texts, so the current value is looked up by text; a value not in
        // the list gives -1, nothing chosen.
        liste->setCurrentIndex(liste->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    if (!liste || wahlVon(index).isEmpty()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    bool zahl = false;
    const qlonglong wert = index.data(Qt::EditRole).toLongLong(&zahl);
    // Choice lists carry each number as item data; a cell whose value is not a number, such as
    // null or empty, opens with nothing chosen.
    liste->setCurrentIndex(zahl ? liste->findData(wert) : -1);
}

void Zellmaler::setModelData(QWidget* editor, QAbstractItemModel* model,
                             const QModelIndex& index) const {
    auto* liste = qobject_cast<QComboBox*>(editor);
    if (liste && istStatus(index)) {
        // With nothing chosen, the cell keeps its value.
        if (liste->currentIndex() >= 0)
            model->setData(index, liste->currentText(), Qt::EditRole);
        return;
    }
    if (!liste || wahlVon(index).isEmpty()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Nothing chosen (a null value left alone) changes nothing.
    if (liste->currentIndex() >= 0)
        model->setData(index, QString::number(liste->currentData().toLongLong()), Qt::EditRole);
}

void Zellmaler::paint(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // andere holds every feature besides display text and alternate row colouring; any such
    // feature, e.g. an icon or check box, sends the cell to Qt's own painting.
    const auto andere =
        opt.features & ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate);
    const bool einfach = !opt.text.isEmpty() && (opt.features & QStyleOptionViewItem::HasDisplay) &&
                         !andere && !opt.text.contains(QLatin1Char('\n')) &&
                         !opt.text.contains(QChar::LineSeparator);
    if (!einfach) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* w = opt.widget;
    const QStyle* style = w ? w->style() : QApplication::style();

    // Where the style puts the text: the cell less a margin on either side.
    const int rand = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const QRect textRect = opt.rect.adjusted(rand, 0, -rand, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    // One line is laid out at the text width. The text fits only if that line holds all its
    // characters, no second line exists and its natural width is within the rect; e.g. a 120-pixel
    // text in a 100-pixel rect fails the last test.
    QTextLine zeile = layout.createLine();
    zeile.setLineWidth(textRect.width());
    zeile.setPosition(QPointF(0, 0));
    const bool passt = zeile.textLength() == opt.text.size() && !layout.createLine().isValid() &&
                       zeile.naturalTextWidth() <= textRect.width();
    layout.endLayout();
    if (!passt) {
        QStyledItemDelegate::paint(painter, option, index); // the style cuts it with "…"
        return;
    }

    // Text and HasDisplay are removed so that the style, when it draws the cell's background,
    // draws no text of its own under the line laid out here.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    painter->save();
    // Qt's own styles draw nothing under a plain cell (no selection, focus, hover, background
    // or alternate row); any other style is asked.
    const bool schlicht =
        !(opt.state &
          (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) &&
        opt.backgroundBrush.style() == Qt::NoBrush &&
        !(opt.features & QStyleOptionViewItem::Alternate) &&
        (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 ||
         style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0);
    if (!schlicht)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    // Disabled cells take the disabled colours, and cells in a window that is not active take the
    // inactive ones.
    QPalette::ColorGroup gruppe =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (gruppe == QPalette::Normal && !(opt.state & QStyle::State_Active))
        gruppe = QPalette::Inactive;
    painter->setPen(opt.palette.color(
        gruppe, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    // Only the vertical alignment is applied here; the horizontal one is already in the text
    // option.
    const QRect zeilenRect =
        QStyle::alignedRect(opt.direction, opt.displayAlignment & Qt::AlignVertical_Mask,
                            QSize(textRect.width(), int(zeile.height())), textRect);
    // The clip keeps the line inside its cell.
    painter->setClipRect(opt.rect);
    layout.draw(painter, QPointF(textRect.x(), zeilenRect.top()));
    painter->restore();
}

} // namespace lookup
