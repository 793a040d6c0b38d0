/*
 * Moves entries between an available list on the left and a choice on the right, by button, by
 * double click or by program. The user actions end in Hinzufuegen() and Entfernen(), which work on
 * the current row and do nothing without one. To preset a choice, fill the left list with
 * setVerfuegbar() first and then call Waehlen() for the entries; in the other order a chosen entry
 * would show on both sides.
 */
#include "ui/duallist.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

TDualList::TDualList(QWidget *parent) : QWidget(parent)
{
    auto *zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    lbxVerfuegbar = new QListWidget(this);
    lbxVerfuegbar->setObjectName(QStringLiteral("lbxVerfuegbar"));
    lbxAuswahl = new QListWidget(this);
    lbxAuswahl->setObjectName(QStringLiteral("lbxAuswahl"));
    auto *knoepfe = new QVBoxLayout;
    btnHinzu = new QToolButton(this);
    btnHinzu->setText(QStringLiteral(">"));
    btnHinzu->setToolTip(QStringLiteral("In die Auswahl übernehmen"));
    btnEntfernen = new QToolButton(this);
    btnEntfernen->setText(QStringLiteral("<"));
    btnEntfernen->setToolTip(QStringLiteral("Aus der Auswahl entfernen"));
    knoepfe->addStretch();
    knoepfe->addWidget(btnHinzu);
    knoepfe->addWidget(btnEntfernen);
    knoepfe->addStretch();
    zeile->addWidget(lbxVerfuegbar, 1);
    zeile->addLayout(knoepfe);
    zeile->addWidget(lbxAuswahl, 1);
    connect(btnHinzu, &QToolButton::clicked, this, [this] { Hinzufuegen(); });
    connect(btnEntfernen, &QToolButton::clicked, this, [this] { Entfernen(); });
    connect(lbxVerfuegbar, &QListWidget::itemDoubleClicked, this, [this] { Hinzufuegen(); });
    connect(lbxAuswahl, &QListWidget::itemDoubleClicked, this, [this] { Entfernen(); });
}

void TDualList::setLinksSortiert(bool sortiert)
{
    // The property alone does not reorder entries that are already there, hence the explicit sort.
    // Switching it off leaves the present order.
    lbxVerfuegbar->setSortingEnabled(sortiert);
    if (sortiert)
        lbxVerfuegbar->sortItems();
}

void TDualList::Leeren()
{
    lbxVerfuegbar->clear();
    lbxAuswahl->clear();
}

void TDualList::setVerfuegbar(const QStringList &eintraege)
{
    lbxVerfuegbar->clear();
    lbxVerfuegbar->addItems(eintraege);
}

namespace {
QStringList duallisteTexte(const QListWidget *liste)
{
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i)
        texte.append(liste->item(i)->text());
    return texte;
}
} // namespace

QStringList TDualList::Verfuegbar() const
{
    return duallisteTexte(lbxVerfuegbar);
}

QStringList TDualList::Auswahl() const
{
    return duallisteTexte(lbxAuswahl);
}

void TDualList::Waehlen(const QString &eintrag)
{
    const QList<QListWidgetItem *> links = lbxVerfuegbar->findItems(eintrag, Qt::MatchExactly);
    // takeItem() gives up ownership, so the item is deleted here. Of several equal entries just
    // the first goes.
    if (!links.isEmpty())
        delete lbxVerfuegbar->takeItem(lbxVerfuegbar->row(links.first()));
    lbxAuswahl->addItem(eintrag);
}

void TDualList::Hinzufuegen()
{
    const int zeile = lbxVerfuegbar->currentRow();
    if (zeile < 0)
        return;
    QListWidgetItem *item = lbxVerfuegbar->takeItem(zeile);
    lbxAuswahl->addItem(item);
    // Making the moved entry current lets VerschiebenInAuswahl() act on it straight away.
    lbxAuswahl->setCurrentItem(item);
}

void TDualList::Entfernen()
{
    const int zeile = lbxAuswahl->currentRow();
    if (zeile < 0)
        return;
    QListWidgetItem *item = lbxAuswahl->takeItem(zeile);
    // Without sorting, the entry lands at the end, not at its former place.
    lbxVerfuegbar->addItem(item);
    if (lbxVerfuegbar->isSortingEnabled())
        lbxVerfuegbar->sortItems();
}

void TDualList::VerschiebenInAuswahl(int schritt)
{
    const int i = lbxAuswahl->currentRow();
    if (i < 0)
        return;
    // With 5 entries, row 1 and step 10 give row 4, while row 4 and step 1 stay at 4 and return
    // below.
    const int ziel = qBound(0, i + schritt, lbxAuswahl->count() - 1);
    if (ziel == i)
        return;
    QListWidgetItem *item = lbxAuswahl->takeItem(i);
    lbxAuswahl->insertItem(ziel, item);
    lbxAuswahl->setCurrentRow(ziel);
}
