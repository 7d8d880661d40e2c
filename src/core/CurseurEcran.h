#pragma once

// The screen cursor, which only the windowed program has. The connection shows the SQL-wait
// cursor while it retries a failed statement and puts back the cursor it found. Without one
// installed (tools, tests of data classes) nothing is shown.
class ICurseurEcran {
public:
    virtual ~ICurseurEcran() = default;
    // The cursor shown now, as a value that only Definir needs to understand.
    virtual int Lire() = 0;
    // Shows again a cursor that Lire returned.
    virtual void Definir(int curseur) = 0;
    virtual void AttenteSql() = 0;
};
