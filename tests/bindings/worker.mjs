// The module worker of modeler.html: lays out the document it is sent.
import { layoutProcess } from '/kovdgm/index.mjs';

self.onmessage = async ({ data }) => {
  try {
    self.postMessage({ xml: await layoutProcess(data) });
  } catch (error) {
    self.postMessage({ error: error.message });
  }
};
