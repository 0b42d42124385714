# Files built into the executable. Names are the keys of mirt::embedded::find.
set(MIRT_BARLOW_DIR "${MIRT_DEPS_DIR}/npm/node_modules/@expo-google-fonts/barlow")
set(MIRT_SHADER_DIR "${CMAKE_CURRENT_SOURCE_DIR}/renderer/shaders")

# The story's built-in catalogs, written into the build folder and embedded:
# the cinematic catalog (the scenes given in full so far) and the city voice
# bank (no voices yet). App start-up validates both.
set(MIRT_STORY_DIR "${CMAKE_CURRENT_BINARY_DIR}/story")
file(CONFIGURE OUTPUT "${MIRT_STORY_DIR}/cinematics.json" @ONLY CONTENT [=[
[
  {
    "version": 1,
    "id": "ode-rook",
    "title": "Smoke on the Hill",
    "fade_in": 0.35,
    "fade_out": 0,
    "shots": [
      {
        "duration": 4,
        "eye": {"anchor": "ode", "offset": [18, 10, 28]},
        "eye_end": {"anchor": "ode", "offset": [16, 10, 25]},
        "look": {"anchor": "ode", "offset": [0, 4, -4.6]},
        "fov": 46,
        "line": {"who": "Dezo", "text": "A chimney. Someone lives here.", "voice": "cinematics/ode-rook-0.mp3"}
      }
    ]
  },
  {
    "version": 1,
    "id": "poort-heuvel",
    "title": "Beneath the Stones",
    "fade_in": 0.35,
    "fade_out": 0,
    "shots": [
      {
        "duration": 5.4,
        "eye": {"anchor": "gate", "offset": [5, 3, 8]},
        "eye_end": {"anchor": "gate", "offset": [4, 2.4, 7]},
        "look": {"anchor": "gate", "offset": [0, 1.3, 0]},
        "fov": 43,
        "line": {"who": "Dezo", "text": "That edge was built. Clear the rocks. Get close and press E.", "voice": "cinematics/poort-heuvel-0.mp3"}
      }
    ]
  },
  {
    "version": 1,
    "id": "sat-repair",
    "title": "S-01 — field repair",
    "fade_in": 0.25,
    "fade_out": 0.5,
    "shots": [
      {
        "duration": 2,
        "eye": {"anchor": "repair-site", "offset": [-7, 3, 8]},
        "eye_end": {"anchor": "repair-site", "offset": [-6, 3.5, 7]},
        "look": {"anchor": "repair-site", "offset": [0, 2.8, 0]},
        "fov": 46
      },
      {
        "duration": 4,
        "eye": {"anchor": "repair-site", "offset": [-7, 4.8, 8]},
        "eye_end": {"anchor": "repair-site", "offset": [-6, 5, 8.5]},
        "look": {"anchor": "repair-site", "offset": [0, 3.0, 0]},
        "fov": 52,
        "line": {"who": "Dezo", "text": "Hold still, S-01. Reconnecting the core.", "voice": "dezo-stem/c405f320bd.mp3"},
        "cues": [{"at": 0, "cue": {"kind": "sound", "file": "cinematics/scan.wav"}}]
      },
      {
        "duration": 3.2,
        "eye": {"anchor": "repair-site", "offset": [4, 2.5, 5]},
        "eye_end": {"anchor": "repair-site", "offset": [4.5, 3, 5]},
        "look": {"anchor": "repair-site", "offset": [0, 1.8, 0]},
        "fov": 46,
        "line": {"who": "Dezo", "text": "Connections stable. Stand clear.", "voice": "dezo-stem/0d9ce79ec1.mp3"}
      },
      {
        "duration": 3.5,
        "eye": {"anchor": "repair-site", "offset": [-7, 4, 9]},
        "eye_end": {"anchor": "repair-site", "offset": [-9, 15, 13]},
        "look": {"anchor": "repair-site", "offset": [0, 1.8, 0]},
        "look_end": {"anchor": "repair-site", "offset": [0, 60, 0]},
        "fov": 55,
        "cues": [{"at": 0, "cue": {"kind": "sound", "file": "build-print.mp3"}}]
      }
    ]
  }
]
]=])
file(CONFIGURE OUTPUT "${MIRT_STORY_DIR}/roda-voices.json" @ONLY CONTENT [=[
{"version": 3, "voices": []}
]=])

mirt_embed(TARGET mirt_content FILES
  "fonts/Barlow-Medium.ttf=${MIRT_BARLOW_DIR}/500Medium/Barlow_500Medium.ttf"
  "fonts/Barlow-Bold.ttf=${MIRT_BARLOW_DIR}/700Bold/Barlow_700Bold.ttf"
  "fonts/DejaVuSans.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  # WGSL sources; module assembly (app/renderer/shaders.cpp) lists them per module.
  "shaders/common.wgsl=${MIRT_SHADER_DIR}/common.wgsl"
  "shaders/shadow.wgsl=${MIRT_SHADER_DIR}/shadow.wgsl"
  "shaders/trees.wgsl=${MIRT_SHADER_DIR}/trees.wgsl"
  "shaders/lighting.wgsl=${MIRT_SHADER_DIR}/lighting.wgsl"
  "shaders/atmosphere.wgsl=${MIRT_SHADER_DIR}/atmosphere.wgsl"
  "shaders/surface_light.wgsl=${MIRT_SHADER_DIR}/surface_light.wgsl"
  "shaders/basis.wgsl=${MIRT_SHADER_DIR}/basis.wgsl"
  "shaders/terrain.wgsl=${MIRT_SHADER_DIR}/terrain.wgsl"
  "shaders/terrain_layers.wgsl=${MIRT_SHADER_DIR}/terrain_layers.wgsl"
  "shaders/rock.wgsl=${MIRT_SHADER_DIR}/rock.wgsl"
  "shaders/grass.wgsl=${MIRT_SHADER_DIR}/grass.wgsl"
  "shaders/weather_light.wgsl=${MIRT_SHADER_DIR}/weather_light.wgsl"
  "shaders/sky.wgsl=${MIRT_SHADER_DIR}/sky.wgsl"
  "shaders/face_paint.wgsl=${MIRT_SHADER_DIR}/face_paint.wgsl"
  "shaders/wet_figures.wgsl=${MIRT_SHADER_DIR}/wet_figures.wgsl"
  "shaders/skinned.wgsl=${MIRT_SHADER_DIR}/skinned.wgsl"
  "shaders/orbit.wgsl=${MIRT_SHADER_DIR}/orbit.wgsl"
  "shaders/bloom.wgsl=${MIRT_SHADER_DIR}/bloom.wgsl"
  "shaders/exposure.wgsl=${MIRT_SHADER_DIR}/exposure.wgsl"
  # Story catalogs, validated at start.
  "story/cinematics.json=${MIRT_STORY_DIR}/cinematics.json"
  "story/roda-voices.json=${MIRT_STORY_DIR}/roda-voices.json"
  # Bark of the generated trees, painted by tools/barkgen.
  "textures/bark-0.png=${MIRT_BAKED_BARK_DIR}/bark-0.png"
  "textures/bark-1.png=${MIRT_BAKED_BARK_DIR}/bark-1.png"
  "textures/bark-2.png=${MIRT_BAKED_BARK_DIR}/bark-2.png"
  "textures/bark-3.png=${MIRT_BAKED_BARK_DIR}/bark-3.png"
  "textures/bark-4.png=${MIRT_BAKED_BARK_DIR}/bark-4.png"
  "textures/bark-5.png=${MIRT_BAKED_BARK_DIR}/bark-5.png"
)
add_dependencies(mirt_content mirt_baked_bark)
