#pragma once

#include "settings/COption.h"
#include "ui/OptGenericForm.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class TContexte;

// "Champs Personnalisabels": the type and the name of the fifteen free fields of the patient
// record ("CHAMP_LIBRE_0" to "CHAMP_LIBRE_14").
class TfOptChampsSupp : public TfOptGenericForm {
    Q_OBJECT
public:
    static constexpr int NombreChamps = TCGlobaleOption::NombreChampsLibres;

    TfOptChampsSupp(TContexte& contexte, QWidget* proprietaire);

    void Valider() override;

    // The caption of the row of field n (1 to 15).
    static QString TexteLigne(int n, const QString& nom);

    QListWidget* lstChamps;
    QGroupBox* gbParametres;
    QComboBox* cbTypeChamp;
    QLineEdit* zNomChamp;

protected:
    void FormShow() override;

private:
    void construire();
    void ligneCliquee(int ligne);
    void stockerLigne();
    void majLigne(int ligne);
    void typeChoisi(int type);
    void nomSaisi();
    void sauver();

    TContexte& m_contexte;
    std::array<TChampLibre, NombreChamps> m_champs;
    // The types as stored, for the warning about a field already in use.
    std::array<int, NombreChamps> m_typesStockes{};
    int m_courante = -1;
    bool m_remplissage = false;
};
