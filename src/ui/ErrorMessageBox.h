#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// The error window: the message, whether the program is going to stop, a link that copies the
// message to the clipboard and "&Fermer".
class TfErrorMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TfErrorMessageBox(QWidget* parent = nullptr);

    // A message in RTF is shown formatted, any other text as it is.
    void DefinirMessage(const QString& message, bool critique);
    bool Critique() const { return m_critique; }
    void CopierMessage();

    QTextEdit* rtfMessage;
    QLabel* lCritique;
    QLabel* urlCopier;
    QPushButton* bClose;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    bool m_critique = false;
};
