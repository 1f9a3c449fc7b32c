#pragma once

#include <QByteArray>
#include <QString>

// Every value a deployment supplies: hosts, opt-out numbers, the manager service, the
// built-in text-cipher key and IV, the CA file, the converter command and the map URLs.
// Compiled-in defaults come from the build; a deployment file (INI) named by the
// environment variable QUILLON_CONFIG, else "quillon.conf" beside the executable,
// overrides them:
//
//   [hosts]     main, main_http, tovik, zepra, merlo   (host, optionally ":port")
//   [deny]      main, tovik, zepra, merlo              (080.NNN.NNNN)
//   [manager]   url                                    (https base URL)
//   [cipher]    key, iv
//   [tls]       ca_file
//   [converter] command                                (XLSX-to-CSV converter, see
//                                                      ConverterCommand; empty: none)
//   [map]       tile_url, geocoder_url                 (tiles: "{z}/{x}/{y}" template; geocoder:
//                                                      its search address, the reverse
//                                                      lookup being ".../reverse" beside it)
//
// The schemes are not configurable: each edition's scheme is fixed. "main_http" is the
// main host as reached over plain http (empty: the same as "main"); it lets a deployment
// serve http and https of the main host on different ports.
class Deployment
{
public:
    static QString MainHost();
    static QString MainHttpHost();
    static QString TovikHost();
    static QString ZepraHost();
    static QString MerloHost();
    static QString DenyNumberMain();
    static QString DenyNumberTovik();
    static QString DenyNumberZepra();
    static QString DenyNumberMerlo();
    static QString ManagerBaseUrl();
    static QByteArray CipherKey();
    static QByteArray CipherIv();
    static QString CaFile();
    // The outside XLSX-to-CSV converter as a command line, split without a shell: "{input}"
    // in it stands for the workbook, "{output}" for the CSV file of the first sheet (Debian's
    // "xlsx2csv {input} {output}" by default). Empty: no converter.
    static QString ConverterCommand();
    static QString MapTileUrl();
    static QString GeocoderUrl();

    // The file the values were read from (empty when none was found).
    static QString ConfigPath();
    // Reads the deployment file again (after QUILLON_CONFIG changed, in tests).
    static void Reload();
};
