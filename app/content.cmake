# Files built into the executable. Names are the keys of mirt::embedded::find.
set(MIRT_BARLOW_DIR "${MIRT_DEPS_DIR}/npm/node_modules/@expo-google-fonts/barlow")
mirt_embed(TARGET mirt_content FILES
  "fonts/Barlow-Medium.ttf=${MIRT_BARLOW_DIR}/500Medium/Barlow_500Medium.ttf"
  "fonts/Barlow-Bold.ttf=${MIRT_BARLOW_DIR}/700Bold/Barlow_700Bold.ttf"
  "fonts/DejaVuSans.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
)
