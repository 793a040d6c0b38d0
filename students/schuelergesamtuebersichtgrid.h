#pragma once

// The overview's grid: shows the cells of TSchuelerGesamtUebersicht and draws them by its cell
// looks; resizing one column gives every column that width, a double-click opens the learning
// development behind a grade.

#include <QFont>
#include <QTableView>
#include <memory>

class TSchuelerGesamtUebersicht;
class GesamtUebersichtModell;

// The font a cell's text is drawn in: the cell's own, smaller where the text would not fit the
// cell's width (a section such as "2024/25-1" in a column of the stored width).
QFont GesamtUebersichtZellenSchrift(const QFont &schrift, const QString &text, int breite);

class TSchuelerGesamtUebersichtGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TSchuelerGesamtUebersichtGrid(TSchuelerGesamtUebersicht *uebersicht, QWidget *parent = nullptr);
    ~TSchuelerGesamtUebersichtGrid() override;

    // Takes the cells, sizes and fixed parts from the overview again.
    void neuZeigen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void spaltenBreitenSetzen();
    QTableView *fixierteSicht();
    void fixierteLage();

    TSchuelerGesamtUebersicht *m_ue;
    std::unique_ptr<GesamtUebersichtModell> m_modell;
    bool m_setztSelbst = false;
    bool m_groesseGeaendert = false;
    // The two header rows and the subject column stay in place while the cells scroll beneath.
    QTableView *m_oben = nullptr, *m_links = nullptr, *m_ecke = nullptr;
};
