# Compiled-in deployment defaults. A deployment file (QUILLON_CONFIG, else quillon.conf beside
# the executable) overrides each of them at run time.
set(QUILLON_MAIN_HOST      "www.quillon.example"  CACHE STRING "Main web-service host")
set(QUILLON_MAIN_HTTP_HOST ""                     CACHE STRING "Main host for plain http (empty: the main host)")
set(QUILLON_TOVIK_HOST     "www.tovik.example"    CACHE STRING "Tovik edition host")
set(QUILLON_ZEPRA_HOST     "www.zepra.example"    CACHE STRING "Zepra edition host")
set(QUILLON_MERLO_HOST     "www.merlo.example"    CACHE STRING "Merlo edition host")
set(QUILLON_DENY_MAIN      "080.855.1200"         CACHE STRING "Free opt-out number of the main service")
set(QUILLON_DENY_TOVIK     "080.870.0400"         CACHE STRING "Free opt-out number of Tovik")
set(QUILLON_DENY_ZEPRA     "080.892.3300"         CACHE STRING "Free opt-out number of Zepra")
set(QUILLON_DENY_MERLO     "080.861.7700"         CACHE STRING "Free opt-out number of Merlo")
set(QUILLON_MANAGER_URL    "https://manager.tolvo.example" CACHE STRING "Base URL of the companion manager service")
# The built-in text-cipher key (16 characters) and IV (17 characters, the first 16 used). Saved
# ids and opt-out caches depend on them: never change them.
set(QUILLON_CIPHER_KEY     "Qu1ll0nTxtKey#16"     CACHE STRING "Built-in text-cipher key")
set(QUILLON_CIPHER_IV      "Br1xelInitVect17!"    CACHE STRING "Built-in text-cipher IV")
set(QUILLON_CA_FILE        ""                     CACHE STRING "CA file for TLS (empty: the system store)")
# The XLSX-to-CSV converter, started without a shell: the command is split into its program and
# arguments as a shell would quote them, "{input}" stands for the workbook to convert and
# "{output}" for the CSV file of its first sheet that the program reads. A command without
# "{input}" gets the workbook as its last argument and must write "<workbook>.<first
# sheet>.csv" itself. Debian's xlsx2csv (scripts/packages.txt) by default.
set(QUILLON_CONVERTER_DEFAULT "xlsx2csv {input} {output}")
set(QUILLON_CONVERTER      "${QUILLON_CONVERTER_DEFAULT}" CACHE STRING "XLSX-to-CSV converter command")
# A build folder made when the converter had no default holds an empty command: it gets the
# default. A deployment that wants none says so in its deployment file ("command=").
if(QUILLON_CONVERTER STREQUAL "")
  set_property(CACHE QUILLON_CONVERTER PROPERTY VALUE "${QUILLON_CONVERTER_DEFAULT}")
endif()
set(QUILLON_MAP_TILE_URL   "https://tile.openstreetmap.org/{z}/{x}/{y}.png" CACHE STRING "Map tile URL template")
set(QUILLON_GEOCODER_URL   "https://nominatim.openstreetmap.org/search" CACHE STRING "Geocoder URL")
