#!/usr/bin/python3
"""Writes ONNX models at build time, so that no model file is kept in the tree or fetched.

  onnxtext.py text SOURCE.onnxtxt OUT.onnx   the model written in ONNX's textual syntax
  onnxtext.py mlp SEED SIZES OUT.onnx         a float MLP (Gemm, Relu between layers) of the given layer
                                              widths ("45,256,256,12"), weights drawn from a seeded generator

Runs under the distribution's python3 with its onnx and numpy packages. The same input gives the same
bytes on every build.
"""
import sys

import numpy
import onnx
import onnx.checker
import onnx.helper
import onnx.numpy_helper
import onnx.parser


def text_model(source, out):
    with open(source, encoding="utf-8") as f:
        model = onnx.parser.parse_model(f.read())
    onnx.checker.check_model(model)
    onnx.save(model, out)


def mlp_model(seed, sizes, out):
    widths = [int(w) for w in sizes.split(",")]
    rng = numpy.random.default_rng(int(seed))
    nodes, initializers = [], []
    current = "observation"
    for layer, (fan_in, fan_out) in enumerate(zip(widths, widths[1:])):
        weight = (rng.standard_normal((fan_in, fan_out)) / numpy.sqrt(fan_in)).astype(numpy.float32)
        bias = (rng.standard_normal(fan_out) * 0.01).astype(numpy.float32)
        initializers += [onnx.numpy_helper.from_array(weight, f"W{layer}"),
                         onnx.numpy_helper.from_array(bias, f"B{layer}")]
        last = layer == len(widths) - 2
        gemm = "action" if last else f"h{layer}"
        nodes.append(onnx.helper.make_node("Gemm", [current, f"W{layer}", f"B{layer}"], [gemm]))
        current = gemm
        if not last:
            nodes.append(onnx.helper.make_node("Relu", [gemm], [f"r{layer}"]))
            current = f"r{layer}"
    graph = onnx.helper.make_graph(
        nodes, "mlp",
        [onnx.helper.make_tensor_value_info("observation", onnx.TensorProto.FLOAT, [1, widths[0]])],
        [onnx.helper.make_tensor_value_info("action", onnx.TensorProto.FLOAT, [1, widths[-1]])],
        initializers)
    model = onnx.helper.make_model(graph, opset_imports=[onnx.helper.make_opsetid("", 17)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, out)


def main(argv):
    if len(argv) == 4 and argv[1] == "text":
        text_model(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "mlp":
        mlp_model(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
