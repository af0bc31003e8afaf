# Writes the service worker with a digest of the built files in its cache's
# name: cmake -DSITE=<folder> -DTEMPLATE=<sw.js.in> -P SiteDigest.cmake
set(parts "")
foreach(file lumipoker.js lumipoker.wasm lumipoker.worker.js lumipoker.data index.html manifest.webmanifest icon.svg)
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND parts "${digest}")
endforeach()
string(SHA256 LUMI_SITE_DIGEST "${parts}")
string(SUBSTRING "${LUMI_SITE_DIGEST}" 0 16 LUMI_SITE_DIGEST)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
