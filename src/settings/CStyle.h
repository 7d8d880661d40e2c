#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// A saved window placement (a row of OPT_PARAM_ECRAN) for one user and one screen size.
class TCPositionFenetre {
public:
    // station is the current screen size; etat -1 (no placement).
    TCPositionFenetre();

    int code_param_ecran = 0; // 0 when the placement is not a row of this user
    QString nom_fenetre;
    int code_medecin = 0;
    QString station;
    int gauche = 0;
    int haut = 0;
    int largeur = 0;
    int hauteur = 0;
    int etat = -1;

    // The user's placement of the window for this screen size, else any user's (then with
    // code_param_ecran 0), else etat -1. True when a placement was found.
    bool Charger(TCConnexion& connexion, const QString& nomFenetre, int codeMedecin,
                 bool avecTransaction);
    // The same for several placements at once (each keeps the name it carries), in one query.
    static bool ChargerPlusieurs(TCConnexion& connexion, const QList<TCPositionFenetre*>& positions,
                                 int codeMedecin, bool avecTransaction);

    // The screen size the placements are made for, written width + "x" + height. The program
    // gives it from its primary screen at start-up; until then it is "0x0", which no row has.
    static void DefinirTailleEcran(int largeur, int hauteur);
    static QString TailleEcran();
};

// A named character style of a user (a row of OPT_STYLE).
class TCStyle {
public:
    // A style created in memory: "Nouveau style" in Arial, every flag and colour 0.
    TCStyle();

    int code_style = 0;
    int code_medecin = 0;
    QString libelle;
    QString font_name;
    int gras = 0;
    int italique = 0;
    int souligne = 0;
    int barre = 0;
    int couleur = 0;
    int fond = 0;
    int surligne = 0;
    bool Nouveau = true;
};

// The character styles of a user.
class TCStylesUtilisateur {
public:
    explicit TCStylesUtilisateur(TCConnexion& connexion) : m_connexion(connexion) {}

    // Appends the styles of the user (every user's when codeMedecin is 0), sorted by name.
    bool Charger(int codeMedecin, bool avecTransaction);

    int Count() const { return static_cast<int>(m_styles.size()); }
    TCStyle* Item(int i) const { return m_styles.at(i).get(); }
    void Vider() { m_styles.clear(); }

private:
    void lireLignes(int codeMedecin);

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCStyle>> m_styles;
};
