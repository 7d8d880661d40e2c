// A stand-in for the card tool: "tavcryptolib - <result file>", the holder's code on its
// standard input. With the code 1234 it writes the result of a card holding two situations
// (Windows-1252, like the real tool); any other code writes nothing. TAVCRYPTO_FAUX = "attente"
// makes it never end, "vide" gives a card without situations.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "-")
        return 2;
    std::string code;
    std::getline(std::cin, code);
    const char* s = std::getenv("TAVCRYPTO_FAUX");
    const std::string scenario = s ? s : "";
    if (scenario == "attente")
        std::this_thread::sleep_for(std::chrono::minutes(10));
    if (code != "1234")
        return 1;
    std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
    // "\xC9" is "É" in Windows-1252.
    f << "[Porteur]\r\nNomPatronym=MARTIN\r\nPrenoms=\xC9lodie\r\n"
      << "[PS]\r\nIdNatPS=810001234567\r\nCodeProfession=10\r\nSpecQual=SM26\r\nNatureQual=1\r\n";
    if (scenario == "vide")
        return 0;
    f << "[Situations]\r\ncount=2\r\n"
      << "[Situation_1]\r\nStructRaisSoc=Cabinet du Dr Martin\r\nIdStruct=3751234567\r\n"
      << "StructSectActiv=SA07\r\n"
      << "[Situation_2]\r\nStructRaisSoc=Centre de sant\xE9 des Lilas\r\nIdStruct=3759876543\r\n"
      << "StructSectActiv=SA05\r\n";
    return 0;
}
