#pragma once

// A combo box whose entries are checked rather than chosen: the closed box shows the checked
// texts. Any key on the closed box opens the list; in the list Enter toggles the current entry,
// Escape closes it, Delete unchecks everything.

#include <QComboBox>
#include <QVariantList>

class QStandardItemModel;

class TCheckComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TCheckComboBox(QWidget *parent = nullptr);

    void addEintrag(const QString &text, const QVariant &schluessel);
    void leeren();
    void allesAbhaken(bool an = false);
    void setAngehakt(int zeile, bool an);
    bool istAngehakt(int zeile) const;
    // Keys (or texts where a key is empty) of the checked entries, in list order.
    QVariantList angehakt() const;
    QStringList angehakteTexte() const;

    void showPopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStandardItemModel *m_model;
    // A press inside the open list: only a click that began there toggles on its release.
    bool m_druckInListe = false;
};
