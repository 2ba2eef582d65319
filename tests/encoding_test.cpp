// Input files as today's editors save them, run through the whole program: names with
// Portuguese letters in UTF-8 line up in the reports as the same names without accents do, and
// the same files in Latin-1 give the reports they always gave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::TempDir;

// The accented capitals of the cases: their UTF-8 bytes, their Latin-1 byte and the letter
// without its accent.
const struct Letter {
    std::string utf8, latin1, plain;
} kLetters[] = {
    {"\xC3\x87", "\xC7", "C"},  // Ç
    {"\xC3\x83", "\xC3", "A"},  // Ã
    {"\xC3\x95", "\xD5", "O"},  // Õ
    {"\xC3\x89", "\xC9", "E"},  // É
    {"\xC3\x82", "\xC2", "A"},  // Â
    {"\xC3\x93", "\xD3", "O"},  // Ó
};

std::string sp(size_t n) {
    return std::string(n, ' ');
}

// Every occurrence of one spelling of each letter replaced by another.
std::string respelt(std::string text, std::string Letter::*from, std::string Letter::*to) {
    for (const Letter& l : kLetters) {
        for (size_t at = 0; (at = text.find(l.*from, at)) != std::string::npos;
             at += (l.*to).size()) {
            text.replace(at, (l.*from).size(), l.*to);
        }
    }
    return text;
}

// The report that key writes for an input file of the given bytes, checked to run without an
// error box to its end.
std::string reportOf(char key, const std::string& input, const std::string& what) {
    TempDir dir;
    const std::string in = dir.write("in.txt", input);
    const std::string out = dir / "rel.txt";
    const testing::ProgramRun r = testing::runProgram(std::string(1, key) + in + "\r" + out + "\r");
    EXPECT_TRUE(r.errors.empty()) << what;
    EXPECT_TRUE(r.endOfRun()) << what;
    return readAll(out);
}

TEST(Encoding, AccentedNamesInUtf8LineUpAsWithoutAccentsAndLatin1AsEver) {
    const struct {
        char key;
        const char* what;
        std::string input;               // in UTF-8
        std::vector<std::string> holds;  // lines of the UTF-8 report, laid out by hand
    } cases[] = {
        {'1',
         "orientation",
         "LEVANTAMENTO DA CONCEIÇÃO - SÃO MAMEDE,1\r\n"
         "ESTAÇÃO DO POÇO,1000,2000,4\r\n"
         "CONCEIÇÃO E POÇÕES,1100,2100,10\r\n"     // 18 letters in 22 bytes
         "TORRE DE SÃO VICENTE,1000,1900,160\r\n"  // 20 letters: "Lv=" right after
         "PÓVOA,900,2100,310\r\n"
         "CAPELA DA CONCEIÇÃO VELHA,1100,1900,110\r\n"  // 25 letters: "Lv=" on the next line
         "JOÃO GONÇALVES\r\nMARIA DA CONCEIÇÃO\r\n",
         {"    CONCEIÇÃO E POÇÕES  Lv=  10.0000    R0=  39.99999\r\n",
          "    TORRE DE SÃO VICENTELv= 160.0000    R0=  40.00000\r\n",
          "    CAPELA DA CONCEIÇÃO VELHA\r\n" + sp(24) + "Lv= 110.0000    R0=  40.00000\r\n"}},
        {'2',
         "traverse",
         "5,POLIGONAL DE APOIO - HERDADE DA CONCEIÇÃO (ÉVORA)\r\n"
         "11842.315,110215.742,452.318,137.28538\r\n"
         "12733.020,110370.470,463.426,263.91254\r\n"
         "PÓVOA,347.9252,98.1947,231.964,1.532,1.500\r\n"
         "POÇO,393.2877,101.8117,231.967,1.487,1.500\r\n"
         "170.1211,97.0255,264.590,1.487,1.500\r\n"
         "ÂNCORA,96.4455,102.9769,264.602,1.515,1.500\r\n"
         "353.1703,101.3898,209.706,1.515,1.500\r\n"
         "SÃO MAMEDE,103.4547,98.6078,209.702,1.468,1.500\r\n"
         "281.0800,100.8432,246.137,1.468,1.500\r\n"
         "CONCEIÇÃO,32.4889,99.1625,246.149,1.551,1.500\r\n"
         "RUI GONÇALVES\r\nANA LOPES DA CONCEIÇÃO\r\n",
         {"         De:  PÓVOA" + sp(15) + "Para:  POÇO" + sp(14) + "=  231.872\r\n"}},
        {'6',
         "tacheometry",
         "V,D,E\r\n"
         "QUINTA DA CONCEIÇÃO - SÃO MAMEDE,1\r\n"
         "ESTAÇÃO Ó,-28411.205,62310.884,87.312,276.4130,1.450,5\r\n"
         "PÓÇÃO-É1,135.99,2.89,1.783,1.359\r\n"    // 8 letters in 12 bytes
         "CONCEIÇÃO1,172.18,2.85,1.628,0.948\r\n"  // 10 letters: the values right after
         "SÃO MAMEDE,220.68,0.53,1.730,0.846\r\n"
         "CONCEIÇÃO12,274.89,-1.88,2.192,1.640\r\n"  // 11 letters: the values on the next line
         "POÇO,313.29,-1.83,2.097,1.781\r\n"
         "JOÃO GONÇALVES\r\nMARIA DA CONCEIÇÃO\r\n",
         {"    PÓÇÃO-É1   -28403.013     62352.396    89.113\r\n"
          "    CONCEIÇÃO1 -28364.290     62359.920    90.514\r\n"
          "    SÃO MAMEDE -28322.903     62314.919    88.210\r\n"
          "    CONCEIÇÃO12\r\n" +
          sp(14) +
          " -28373.013     62271.096    85.217\r\n"
          "    POÇO       -28406.120     62279.722    85.915\r\n"}},
    };
    for (const auto& c : cases) {
        const std::string plain = reportOf(c.key, respelt(c.input, &Letter::utf8, &Letter::plain),
                                           std::string(c.what) + " without accents");
        const std::string utf8 = reportOf(c.key, c.input, std::string(c.what) + " in UTF-8");
        const std::string latin1 = reportOf(c.key, respelt(c.input, &Letter::utf8, &Letter::latin1),
                                            std::string(c.what) + " in Latin-1");
        EXPECT_NE(utf8, plain) << c.what << ": the names reach the report as they are";
        EXPECT_EQ(respelt(utf8, &Letter::utf8, &Letter::plain), plain) << c.what;
        EXPECT_EQ(respelt(latin1, &Letter::latin1, &Letter::plain), plain) << c.what;
        for (const std::string& line : c.holds) {
            EXPECT_NE(utf8.find("\r\n" + line), std::string::npos) << c.what << ": " << line;
        }
    }
}

}  // namespace
}  // namespace topo
