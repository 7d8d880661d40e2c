#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TApiLec;

// The card holder's PIN prompt ("CPS - Code porteur").
class TfCodePorteur : public QDialog {
    Q_OBJECT
public:
    TfCodePorteur(const QString& essais, QWidget* parent = nullptr);
    ~TfCodePorteur() override;

    static QString TexteInvite(const QString& essais);
    // The accepted PIN, handed over once: the dialog keeps no copy afterwards.
    QByteArray PrendreCode();

private:
    void Soumettre();

    QLabel* m_invite;
    QLineEdit* m_code;
    QPushButton* m_valider;
    QByteArray m_accepte;
};

// Asks the PIN and gives it to the reader for the next control; true when confirmed.
bool DemanderCodePorteur(TApiLec& lecteur, QWidget* parent);
