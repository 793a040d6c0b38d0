#pragma once

// The menu entry "Lehrkräfte" of the shell: until the mode switcher and the ribbon exist, it
// places the teacher editor's list and detail pages side by side in the window's central area,
// with a tool bar for the record actions and the teacher actions.

#include <QPointer>
#include <QWidget>

class QAction;
class QMainWindow;
class QToolBar;
class TFrm_LehrerBearbeiten;

namespace mainwindow {

class TLehrerAnsicht : public QWidget
{
    Q_OBJECT
public:
    explicit TLehrerAnsicht(QMainWindow &fenster);
    ~TLehrerAnsicht() override;

    TFrm_LehrerBearbeiten *editor() const { return m_editor; }
    QToolBar *werkzeuge() const { return m_werkzeuge; }
    QAction *aktion(const QString &objectName) const;
    // The close query of the editor; the window's former central area comes back.
    bool schliessen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void datensatzAktion(int aktion);
    void filter(bool sichtbare, bool fehler);

    QMainWindow &m_fenster;
    TFrm_LehrerBearbeiten *m_editor = nullptr;
    QToolBar *m_werkzeuge = nullptr;
    QPointer<QWidget> m_vorher;
};

// Adds the entry to the window's menu bar; it opens the teachers of the signed-in session.
QAction *LehrerMenueEinrichten(QMainWindow &fenster);
// Opens the teachers in the window (nullptr without a session or when refused).
TLehrerAnsicht *LehrerAnsichtOeffnen(QMainWindow &fenster);

} // namespace mainwindow
