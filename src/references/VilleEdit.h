#pragma once

#include "ui/PetitDialogue.h"

class QLineEdit;

// Entry of one town: its postcode, its name (letters a to z put in upper case as they are
// typed) and, read only, its code.
class TfVilleEdit : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfVilleEdit(QWidget* parent = nullptr);

    void Definir(const QString& codePostal, const QString& ville, int code);
    QString CodePostal() const;
    QString Ville() const;

    QLineEdit* zCodePostal;
    QLineEdit* zVille;
    QLineEdit* zCode;

protected:
    bool Accepter() override;

private:
    void majuscules(const QString& texte);
};

// Letters a to z in upper case, every other character as it is.
QString MajusculesAZ(const QString& texte);
