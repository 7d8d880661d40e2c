#pragma once

#include "core/Messages.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The text input dialog: a prompt, a memo, "&Ok" and, unless the caller forbids it, "&Annuler".
class TfWrkInputText : public QDialog {
    Q_OBJECT
public:
    explicit TfWrkInputText(QWidget* parent = nullptr);

    void Preparer(const DemandeSaisie& demande);
    // 1 once "&Ok" was accepted, else 2.
    int Resultat() const { return m_resultat; }
    // The memo's text as typed.
    QString Texte() const;

    QPlainTextEdit* mmInfo;
    QPlainTextEdit* mmTexte;
    QPushButton* bOk;
    QPushButton* bCancel;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    void valider();

    int m_resultat = 2;
    bool m_videAutorise = false;
    bool m_multiLigne = true;
};
