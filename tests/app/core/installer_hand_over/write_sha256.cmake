# cmake -DINPUT=file -DOUTPUT=file -P write_sha256.cmake
file(SHA256 ${INPUT} digest)
file(WRITE ${OUTPUT} ${digest})
